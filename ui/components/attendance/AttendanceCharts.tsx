import { Box, Text } from '@mantine/core';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import {
  Area,
  AreaChart,
  CartesianGrid,
  Cell,
  Pie,
  PieChart,
  ResponsiveContainer,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import {
  capitalised,
  chartMaximum,
  largestSlice,
  showsAxisLabel,
  type TagSlice,
} from '@/components/attendance/statsMath';
import type { TimeseriesPoint } from '@/services/attendanceTypes';

export type SeriesMetric = 'classes' | 'hours' | 'minutes';

const METRIC_FIELD: Record<SeriesMetric, 'classesAttended' | 'hoursAttended' | 'minutesAttended'> = {
  classes: 'classesAttended',
  hours: 'hoursAttended',
  minutes: 'minutesAttended',
};

const CHART_COLOR = 'var(--mantine-color-blue-6)';
const SLICE_COLORS = ['#228be6', '#40c057', '#fab005', '#fa5252', '#7950f2', '#15aabf', '#fd7e14', '#e64980'];

/** A weekly or monthly series as an area under its line. */
export function SeriesChart({
  points,
  metric,
  kind,
}: {
  points: readonly TimeseriesPoint[];
  metric: SeriesMetric;
  kind: 'weekly' | 'monthly';
}) {
  const { t } = useTranslation('stats');
  const field = METRIC_FIELD[metric];
  const data = points.map((point, index) => ({
    index,
    value: point[field] ?? 0,
    axis:
      kind === 'weekly'
        ? t('attendance.weekShort', { count: point.weekNumber ?? 0 })
        : (point.label ?? `${point.month ?? ''}/${String(point.year).slice(2)}`),
    tooltip:
      point.label ??
      (kind === 'weekly'
        ? t('attendance.weekLabelWithYear', { count: point.weekNumber ?? 0, year: point.year })
        : `${point.month ?? ''}/${point.year}`),
    date: point.date,
  }));
  const top = chartMaximum(data.map((entry) => entry.value));
  return (
    <Box h={220} data-testid={`attendance-chart-${kind}`}>
      <ResponsiveContainer width="100%" height="100%">
        <AreaChart data={data} margin={{ top: 8, right: 8, bottom: 0, left: -16 }}>
          <CartesianGrid strokeDasharray="3 3" vertical={false} />
          <XAxis
            dataKey="index"
            type="number"
            domain={[0, Math.max(0, data.length - 1)]}
            // Labels go on the first, the last and every third point; on a narrow chart the ones
            // that would overlap their neighbour are left out.
            ticks={data.map((entry) => entry.index).filter((index) => showsAxisLabel(index, data.length))}
            tickFormatter={(index: number) => data[index]?.axis ?? ''}
            interval="preserveStartEnd"
            minTickGap={6}
            tick={{ fontSize: 10 }}
          />
          <YAxis domain={[0, top]} allowDecimals={false} tick={{ fontSize: 10 }} />
          <Tooltip
            labelFormatter={(_label, payload) => {
              const entry = payload?.[0]?.payload as (typeof data)[number] | undefined;
              return entry ? `${entry.tooltip} · ${entry.date}` : '';
            }}
            formatter={(value) => [String(value), t(`attendance.metrics.${metric}`)]}
          />
          <Area
            type="monotone"
            dataKey="value"
            stroke={CHART_COLOR}
            fill={CHART_COLOR}
            fillOpacity={0.2}
            isAnimationActive={false}
          />
        </AreaChart>
      </ResponsiveContainer>
    </Box>
  );
}

const ROTATE_MS = 3000;

/** The share of each technique tag; the focus turns from slice to slice until the user picks one. */
export function TagDonut({ slices }: { slices: readonly TagSlice[] }) {
  const [focus, setFocus] = useState(() => largestSlice(slices));
  const [picked, setPicked] = useState(false);
  const [seen, setSeen] = useState(slices);
  if (seen !== slices) {
    setSeen(slices);
    setFocus(largestSlice(slices));
    setPicked(false);
  }

  useEffect(() => {
    if (picked || slices.length < 2) return;
    const timer = setInterval(() => setFocus((at) => (at + 1) % slices.length), ROTATE_MS);
    return () => clearInterval(timer);
  }, [picked, slices.length]);

  const tap = (index: number) => {
    setPicked(true);
    setFocus((at) => (at === index ? -1 : index));
  };
  const focused = focus >= 0 ? slices[focus] : undefined;

  return (
    <Box pos="relative" h={240} data-testid="attendance-tag-donut">
      <ResponsiveContainer width="100%" height="100%">
        <PieChart>
          <Pie
            data={slices.map((slice) => ({ ...slice }))}
            dataKey="classesAttended"
            nameKey="tagName"
            innerRadius="60%"
            outerRadius="90%"
            paddingAngle={1}
            isAnimationActive={false}
            onClick={(_entry, index) => tap(index)}
          >
            {slices.map((slice, index) => (
              <Cell
                key={slice.tagName}
                fill={SLICE_COLORS[index % SLICE_COLORS.length]}
                fillOpacity={focus < 0 || focus === index ? 1 : 0.35}
                style={{ cursor: 'pointer' }}
              />
            ))}
          </Pie>
        </PieChart>
      </ResponsiveContainer>
      {focused ? (
        <Box
          pos="absolute"
          style={{
            inset: 0,
            display: 'flex',
            flexDirection: 'column',
            alignItems: 'center',
            justifyContent: 'center',
            pointerEvents: 'none',
          }}
        >
          <Text fw={700} size="xl">
            {focused.percentage}%
          </Text>
          <Text size="sm">{capitalised(focused.tagName)}</Text>
        </Box>
      ) : null}
    </Box>
  );
}
