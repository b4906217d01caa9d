import { Alert, Button, Group, List, Modal, Stack, Text } from '@mantine/core';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { useAdoptableTemplates, useAdoptTemplate } from '@/hooks/graduationPaths/useGraduationPaths';
import { toast } from '@/lib/toast';
import { ApiError } from '@/services/apiError';
import type { PathTemplate } from '@/services/graduationPathsApi';

/**
 * Offers the federation's paths of each sport the academy teaches but does not follow yet; the
 * owner sees the paths that will be added before confirming.
 */
export function AdoptTemplate({
  academyId,
  sportNameOf,
}: {
  academyId: number;
  sportNameOf: (sportId: number) => string;
}) {
  const { t } = useTranslation(['owner', 'common']);
  const adoptable = useAdoptableTemplates(academyId, true);
  const adopt = useAdoptTemplate(academyId);
  const [sportId, setSportId] = useState<number | null>(null);
  const bySport = new Map<number, PathTemplate[]>();
  for (const template of adoptable.data ?? [])
    bySport.set(template.sportId, [...(bySport.get(template.sportId) ?? []), template]);
  if (!bySport.size) return null;

  const chosen = sportId === null ? [] : (bySport.get(sportId) ?? []);
  const confirm = () => {
    if (sportId === null) return;
    adopt.mutate(sportId, {
      onSuccess: (added) => {
        setSportId(null);
        toast.success(t('graduationPaths.federation.adopted', { count: added.length }));
      },
      onError: (error) =>
        toast.error(
          t('graduationPaths.federation.adoptFailed'),
          error instanceof ApiError ? error.message : undefined,
        ),
    });
  };

  return (
    <>
      <Alert
        color="blue"
        icon={<Icon name="verified" size={20} />}
        title={t('graduationPaths.federation.templateAvailable')}
        data-testid="graduation-paths-adoptable"
      >
        <Stack gap="xs">
          <Text size="sm">{t('graduationPaths.federation.templateAvailableDescription')}</Text>
          <Group gap="xs">
            {[...bySport.keys()].map((id) => (
              <Button
                key={id}
                size="xs"
                onClick={() => setSportId(id)}
                data-testid={`graduation-paths-adopt-${id}`}
              >
                {bySport.size > 1
                  ? `${t('graduationPaths.federation.adoptTemplate')} · ${sportNameOf(id)}`
                  : t('graduationPaths.federation.adoptTemplate')}
              </Button>
            ))}
          </Group>
        </Stack>
      </Alert>
      <Modal
        opened={sportId !== null}
        onClose={() => setSportId(null)}
        title={t('graduationPaths.federation.adoptTemplate')}
        data-testid="graduation-paths-adopt-dialog"
      >
        <Stack gap="sm">
          <Text size="sm">
            {t('graduationPaths.federation.adoptConfirmMessage', {
              sport: sportId === null ? '' : sportNameOf(sportId),
            })}
          </Text>
          <List size="sm" data-testid="graduation-paths-adopt-list">
            {chosen.map((template) => (
              <List.Item key={template.id}>{template.name}</List.Item>
            ))}
          </List>
          <Group justify="flex-end" gap="xs">
            <Button variant="default" onClick={() => setSportId(null)}>
              {t('common:buttons.cancel')}
            </Button>
            <Button onClick={confirm} loading={adopt.isPending} data-testid="graduation-paths-adopt-confirm">
              {t('graduationPaths.federation.adopt')}
            </Button>
          </Group>
        </Stack>
      </Modal>
    </>
  );
}
