import {
  Accordion,
  ActionIcon,
  Badge,
  Button,
  Center,
  Group,
  Loader,
  Menu,
  Stack,
  Text,
  Timeline,
} from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { FormBanner } from '@/components/auth/FormBanner';
import { Icon } from '@/components/Icon';
import { BeltDot } from '@/components/graduations/BeltDot';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useCanManageUserGraduations } from '@/hooks/graduations/access';
import { useAllUserGraduations, useDeleteGraduation } from '@/hooks/graduations/useGraduations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { Graduation } from '@/services/graduationsApi';
import { useCurrentLanguage } from '@/stores/languageStore';
import { editFormSearch, historySections } from './historySections';

function useAwardDate() {
  const language = useCurrentLanguage();
  // The award is a calendar day: read in UTC so it never shifts by the viewer's time zone.
  const format = new Intl.DateTimeFormat(language, {
    day: '2-digit',
    month: 'short',
    year: 'numeric',
    timeZone: 'UTC',
  });
  // Always day, month, year in that order ("10 Apr 2023"), with the month named in the language.
  return (iso: string) => {
    const parts = format.formatToParts(new Date(iso.slice(0, 10) + 'T00:00:00Z'));
    const part = (type: Intl.DateTimeFormatPartTypes) => parts.find((entry) => entry.type === type)?.value;
    return `${part('day')} ${part('month')?.replace(/\.$/, '')} ${part('year')}`;
  };
}

export function GraduationHistory({ userId }: { userId: number }) {
  const { t } = useTranslation(['profile', 'common']);
  const router = useRouter();
  const manager = useCanManageUserGraduations(userId);
  const graduations = useAllUserGraduations(userId);
  const remove = useDeleteGraduation(userId);
  const sections = historySections(graduations.sports, graduations.bySlug);

  const openForm = (search: Record<string, unknown>) =>
    void router.navigate({ to: '/graduation-form' as '/', search: search as never });

  const confirmDelete = (graduation: Graduation) =>
    showAlert({
      title: t('graduationHistory.delete.title'),
      message: t('graduationHistory.delete.message'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('common:buttons.delete'),
          style: 'destructive',
          onPress: () =>
            remove.mutate(graduation.id, {
              onSuccess: () => toast.success(t('graduationHistory.success.deleted')),
              onError: (error) => toast.error(t('graduationHistory.errors.deleteFailed'), error.message),
            }),
        },
      ],
    });

  if (graduations.isLoading) {
    return (
      <Center p="lg">
        <Loader />
      </Center>
    );
  }

  return (
    <Stack gap="md" data-testid="graduation-history">
      <Text fw={700} size="lg">
        {t('graduationHistory.pageTitle')}
      </Text>
      <FormBanner message={graduations.error?.message ?? null} />
      {sections.length === 0 ? (
        <Stack align="center" gap={4} py="lg" data-testid="graduation-history-empty">
          <Icon name="military_tech" size={40} color="var(--mantine-color-dimmed)" />
          {manager ? (
            <>
              <Text fw={600}>{t('graduationHistory.emptyTitle')}</Text>
              <Text size="sm" c="dimmed" ta="center">
                {t('graduationHistory.emptyDescription')}
              </Text>
              <Button mt="sm" onClick={() => openForm({ userId })} data-testid="graduation-add-first">
                {t('graduationHistory.addFirst')}
              </Button>
            </>
          ) : (
            <Text fw={600}>{t('graduationHistory.empty')}</Text>
          )}
        </Stack>
      ) : (
        <>
          <Accordion
            multiple
            defaultValue={sections.map((section) => section.sport.slug)}
            variant="separated"
          >
            {sections.map(({ sport, entries }) => (
              <Accordion.Item
                key={sport.slug}
                value={sport.slug}
                data-testid={`graduation-sport-${sport.slug}`}
              >
                <Accordion.Control>
                  <Group gap="xs">
                    <Text fw={600}>{sport.name}</Text>
                    <Badge variant="light" size="sm">
                      {entries.length}
                    </Badge>
                  </Group>
                </Accordion.Control>
                <Accordion.Panel>
                  <Timeline bulletSize={22} lineWidth={2}>
                    {entries.map((entry) => (
                      <Timeline.Item key={entry.id} bullet={<BeltDot code={entry.beltColor} size={18} />}>
                        <HistoryEntry
                          graduation={entry}
                          onEdit={manager ? () => openForm(editFormSearch(userId, entry)) : undefined}
                          onDelete={manager ? () => confirmDelete(entry) : undefined}
                        />
                      </Timeline.Item>
                    ))}
                  </Timeline>
                </Accordion.Panel>
              </Accordion.Item>
            ))}
          </Accordion>
          {manager && (
            <Button
              variant="light"
              leftSection={<Icon name="add" size={20} />}
              onClick={() => openForm({ userId })}
              data-testid="graduation-add"
            >
              {t('graduationHistory.form.title')}
            </Button>
          )}
        </>
      )}
    </Stack>
  );
}

function HistoryEntry({
  graduation,
  onEdit,
  onDelete,
}: {
  graduation: Graduation;
  onEdit?: () => void;
  onDelete?: () => void;
}) {
  const { t } = useTranslation(['profile', 'common']);
  const beltLabel = useBeltLabel();
  const awardDate = useAwardDate();
  const label =
    graduation.stripes > 0
      ? `${beltLabel(graduation.beltColor)} · ${t('graduationHistory.stripesCount', { count: graduation.stripes })}`
      : beltLabel(graduation.beltColor);
  return (
    <Group
      justify="space-between"
      align="flex-start"
      wrap="nowrap"
      data-testid={`graduation-${graduation.id}`}
    >
      <Stack gap={2} style={{ minWidth: 0 }}>
        <Text fw={600} data-testid="graduation-label">
          {label}
        </Text>
        <Text size="sm" c="dimmed" data-testid="graduation-date">
          {awardDate(graduation.dateAwarded)}
        </Text>
        {graduation.awardedBy && (
          <Text size="sm">{t('graduationHistory.awardedBy', { name: graduation.awardedBy })}</Text>
        )}
        {graduation.notes && (
          <Text size="sm" c="dimmed" style={{ whiteSpace: 'pre-wrap', overflowWrap: 'anywhere' }}>
            {graduation.notes}
          </Text>
        )}
      </Stack>
      {onEdit && onDelete && (
        <Menu position="bottom-end" withinPortal>
          <Menu.Target>
            <ActionIcon
              variant="subtle"
              aria-label={t('graduationHistory.actions')}
              data-testid="graduation-menu"
            >
              <Icon name="more_vert" size={20} />
            </ActionIcon>
          </Menu.Target>
          <Menu.Dropdown>
            <Menu.Item
              leftSection={<Icon name="edit" size={18} />}
              onClick={onEdit}
              data-testid="graduation-edit"
            >
              {t('common:buttons.edit')}
            </Menu.Item>
            <Menu.Item
              color="red"
              leftSection={<Icon name="delete" size={18} />}
              onClick={onDelete}
              data-testid="graduation-delete"
            >
              {t('common:buttons.delete')}
            </Menu.Item>
          </Menu.Dropdown>
        </Menu>
      )}
    </Group>
  );
}
