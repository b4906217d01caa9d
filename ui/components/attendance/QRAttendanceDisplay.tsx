import { Button, Center, Group, Loader, SegmentedControl, Stack, Text, Title } from '@mantine/core';
import { useViewportSize } from '@mantine/hooks';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { countdownText, qrSide } from '@/components/attendance/countdown';
import { QRImage } from '@/components/attendance/QRImage';
import { useDeactivateQRToken, useGenerateQRToken } from '@/hooks/attendance/useAttendanceMutations';
import { useActiveQRToken } from '@/hooks/attendance/useAttendanceQueries';
import { useQRAttendanceLive } from '@/hooks/attendance/useQRAttendanceLive';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { QRToken } from '@/services/attendanceTypes';

export const QR_DURATIONS = [10, 20, 30] as const;

function useNow(enabled: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!enabled) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [enabled]);
  return now;
}

/**
 * The class's code on this screen. `registerLeaveGuard` hands the frame the question to ask
 * before leaving while a code is active.
 */
export function QRAttendanceDisplay({
  classId,
  registerLeaveGuard,
}: {
  classId: number;
  registerLeaveGuard(guard: ((leave: () => void) => void) | null): void;
}) {
  const { t } = useTranslation('classes');
  const query = useActiveQRToken(classId);
  const generate = useGenerateQRToken(classId);
  const deactivate = useDeactivateQRToken(classId);
  const [minutes, setMinutes] = useState<(typeof QR_DURATIONS)[number]>(10);
  const token: QRToken | null = query.data?.has_active_token ? query.data.token : null;
  const live = useQRAttendanceLive(classId, token?.usage_count ?? 0, token !== null);
  const now = useNow(token !== null);
  const { width } = useViewportSize();
  const time = token ? countdownText(token.expires_at, now) : '--:--';

  // Once a code runs out, ask the service at once: the screen then drops to "no code".
  const refetchedFor = useRef<number | null>(null);
  const { refetch } = query;
  useEffect(() => {
    if (time === 'expired' && token && refetchedFor.current !== token.token_id) {
      refetchedFor.current = token.token_id;
      void refetch();
    }
  }, [time, token, refetch]);

  const failed = (key: string) => (error: Error) => toast.error(error.message || t(key));
  const create = () =>
    generate.mutate(
      { expires_in_minutes: minutes },
      { onError: failed('qrAttendance.display.errors.generate') },
    );

  const confirm = (title: string, message: string, action: () => void) =>
    showAlert({
      title,
      message,
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        { text: t('common:buttons.confirm'), style: 'destructive', onPress: action },
      ],
    });

  const regenerate = () =>
    confirm(
      t('qrAttendance.display.alerts.regenerateTitle'),
      t('qrAttendance.display.alerts.regenerateMessage'),
      create,
    );
  const disable = () =>
    token &&
    confirm(
      t('qrAttendance.display.alerts.disableTitle'),
      t('qrAttendance.display.alerts.disableMessage'),
      () => deactivate.mutate(token.token_id, { onError: failed('qrAttendance.display.errors.deactivate') }),
    );

  const tokenId = token?.token_id ?? null;
  const { mutateAsync: deactivateAsync } = deactivate;
  useEffect(() => {
    if (tokenId === null) {
      registerLeaveGuard(null);
      return;
    }
    registerLeaveGuard((leave) =>
      showAlert({
        title: t('qrAttendance.display.alerts.closeTitle'),
        message: t('qrAttendance.display.alerts.closeMessage'),
        buttons: [
          { text: t('qrAttendance.display.alerts.keepActive'), onPress: leave },
          {
            text: t('qrAttendance.display.alerts.deactivateAndClose'),
            style: 'destructive',
            onPress: () =>
              void deactivateAsync(tokenId)
                .catch(() => undefined)
                .finally(leave),
          },
        ],
      }),
    );
    return () => registerLeaveGuard(null);
  }, [tokenId, deactivateAsync, registerLeaveGuard, t]);

  if (query.isPending || (generate.isPending && !token))
    return (
      <Center p="xl">
        <Loader />
      </Center>
    );

  if (query.isError && !query.data)
    return (
      <Stack align="center" p="xl">
        <Text c="red">{query.error.message || t('qrAttendance.display.errors.load')}</Text>
        <Button variant="default" onClick={() => void query.refetch()}>
          {t('common:buttons.retry')}
        </Button>
      </Stack>
    );

  if (!token)
    return (
      <Stack align="center" gap="md" p="md" data-testid="qr-no-token">
        <Text ta="center">{t('qrAttendance.display.noToken')}</Text>
        <Text size="sm" c="dimmed">
          {t('qrAttendance.display.duration')}
        </Text>
        <SegmentedControl
          value={String(minutes)}
          onChange={(value) => setMinutes(Number(value) as (typeof QR_DURATIONS)[number])}
          data={QR_DURATIONS.map((value) => ({
            value: String(value),
            label: t('qrAttendance.display.minutes', { count: value }),
          }))}
        />
        <Button onClick={create} loading={generate.isPending} data-testid="qr-generate">
          {t('qrAttendance.display.generate')}
        </Button>
      </Stack>
    );

  const side = qrSide(width || window.innerWidth);
  return (
    <Stack align="center" gap="md" data-testid="qr-active">
      <QRImage text={token.qr_url} side={side} label={t('qrAttendance.display.imageLabel')} />
      <Group gap="xl" justify="center">
        <Stack gap={0} align="center">
          <Text size="sm" c="dimmed">
            {t('qrAttendance.display.timeRemaining')}
          </Text>
          <Title order={3} c={time === 'expired' ? 'red' : undefined} data-testid="qr-countdown">
            {time === 'expired' ? t('qrAttendance.display.expired') : time}
          </Title>
        </Stack>
        <Stack gap={0} align="center">
          <Text size="sm" c="dimmed">
            {t('qrAttendance.display.scans')}
          </Text>
          <Title order={3} data-testid="qr-scan-count" data-live={live.isConnected ? 'connected' : 'idle'}>
            {live.count}
          </Title>
        </Stack>
      </Group>
      <Text ta="center" size="sm">
        {t('qrAttendance.display.instruction')}
      </Text>
      <Group>
        <Button variant="light" onClick={regenerate} loading={generate.isPending}>
          {t('qrAttendance.display.regenerate')}
        </Button>
        <Button variant="light" color="red" onClick={disable} loading={deactivate.isPending}>
          {t('qrAttendance.display.disable')}
        </Button>
      </Group>
    </Stack>
  );
}
