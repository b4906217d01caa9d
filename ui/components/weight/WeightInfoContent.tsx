import { Table, Tabs, Text, Title } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import {
  formatWeightLimit,
  WEIGHT_CATEGORIES_SIMPLIFIED,
  WEIGHT_TABLE_GI,
  WEIGHT_TABLE_NOGI,
} from '@/constants/weightCategories';

/** The weight classes' upper limits, Gi and No-Gi, for men and women, adult and juvenile. */
export function WeightInfoContent() {
  const { t } = useTranslation('common');
  return (
    <>
      <Title order={3} mb="md">
        {t('weightInfoModal.title')}
      </Title>
      <Tabs defaultValue="gi">
        <Tabs.List mb="md">
          <Tabs.Tab value="gi">GI</Tabs.Tab>
          <Tabs.Tab value="nogi">NO GI</Tabs.Tab>
        </Tabs.List>
        <Tabs.Panel value="gi">
          <WeightTable table={WEIGHT_TABLE_GI} />
        </Tabs.Panel>
        <Tabs.Panel value="nogi">
          <WeightTable table={WEIGHT_TABLE_NOGI} />
        </Tabs.Panel>
      </Tabs>
      <Text size="sm" c="dimmed" mt="md">
        {t('weightInfoModal.note')}
      </Text>
    </>
  );
}

function WeightTable({ table }: { table: typeof WEIGHT_TABLE_GI }) {
  const { t } = useTranslation('common');
  const cell = (limit: number | 'none' | null) =>
    limit === null ? '-' : limit === 'none' ? t('weightCategories.noLimit') : formatWeightLimit(limit);
  return (
    <Table.ScrollContainer minWidth={560}>
      <Table striped withTableBorder>
        <Table.Thead>
          <Table.Tr>
            <Table.Th />
            <Table.Th>{t('weightInfoModal.menAdult')}</Table.Th>
            <Table.Th>{t('weightInfoModal.menJuvenile')}</Table.Th>
            <Table.Th>{t('weightInfoModal.womenAdult')}</Table.Th>
            <Table.Th>{t('weightInfoModal.womenJuvenile')}</Table.Th>
          </Table.Tr>
        </Table.Thead>
        <Table.Tbody>
          {WEIGHT_CATEGORIES_SIMPLIFIED.map(({ value, label }) => (
            <Table.Tr key={value}>
              <Table.Th>{label}</Table.Th>
              {table[value]!.map((limit, column) => (
                <Table.Td key={column}>{cell(limit)}</Table.Td>
              ))}
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Table.ScrollContainer>
  );
}
