import { Alert, Button, Group, Stack, Text } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import {
  useApplyRuleUpdate,
  useDismissRuleUpdate,
  usePendingRuleUpdate,
} from '@/hooks/graduationPaths/useGraduationPaths';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { GraduationPath } from '@/services/graduationPathsApi';
import { getDateLocale } from '@/utils/dateLocale';
import { format, parseISO } from 'date-fns';

/** The federation's newer rules for a path: what changes, and for owners, apply or dismiss. */
export function PendingRuleUpdate({
  academyId,
  path,
  canDecide,
}: {
  academyId: number;
  path: GraduationPath;
  canDecide: boolean;
}) {
  const { t } = useTranslation(['owner', 'common']);
  const update = usePendingRuleUpdate(academyId, path);
  const apply = useApplyRuleUpdate(academyId, path.id);
  const dismiss = useDismissRuleUpdate(academyId, path.id);
  if (!path.hasPendingRuleUpdate || !update.data) return null;

  const confirmApply = () =>
    showAlert({
      title: t('graduationPaths.federation.applyConfirm'),
      message: t('graduationPaths.federation.applyConfirmMessage'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('graduationPaths.federation.apply'),
          onPress: () =>
            apply.mutate(undefined, {
              onSuccess: () => toast.success(t('graduationPaths.federation.applied')),
              onError: () => toast.error(t('graduationPaths.federation.applyFailed')),
            }),
        },
      ],
    });
  const confirmDismiss = () =>
    showAlert({
      title: t('graduationPaths.federation.dismissConfirm'),
      message: t('graduationPaths.federation.dismissConfirmMessage'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('graduationPaths.federation.dismiss'),
          style: 'destructive',
          onPress: () =>
            dismiss.mutate(undefined, {
              onSuccess: () => toast.success(t('graduationPaths.federation.dismissed')),
              onError: () => toast.error(t('graduationPaths.federation.dismissFailed')),
            }),
        },
      ],
    });

  return (
    <Alert
      color="orange"
      title={t('graduationPaths.federation.pendingUpdatesBannerTitle')}
      data-testid="pending-rule-update"
    >
      <Stack gap="xs">
        <Text size="sm">
          {t('graduationPaths.federation.pendingUpdateDescription', {
            date: format(parseISO(update.data.createdAt), 'd MMM yyyy', { locale: getDateLocale() }),
          })}
        </Text>
        {update.data.diff.changes.map((change) => (
          <Text key={change.label} size="sm" data-testid="pending-rule-change">
            <b>{change.label}</b>:{' '}
            {t('graduationPaths.federation.diffCurrentValue', { value: change.oldValue ?? '-' })} →{' '}
            {t('graduationPaths.federation.diffNewValue', { value: change.newValue ?? '-' })}
          </Text>
        ))}
        {canDecide && (
          <Group gap="xs">
            <Button
              size="xs"
              onClick={confirmApply}
              loading={apply.isPending}
              data-testid="pending-rule-apply"
            >
              {t('graduationPaths.federation.apply')}
            </Button>
            <Button
              size="xs"
              variant="default"
              onClick={confirmDismiss}
              loading={dismiss.isPending}
              data-testid="pending-rule-dismiss"
            >
              {t('graduationPaths.federation.dismiss')}
            </Button>
          </Group>
        )}
      </Stack>
    </Alert>
  );
}
