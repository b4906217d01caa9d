import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useDeleteGraduationPath } from '@/hooks/graduationPaths/useGraduationPaths';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { GraduationPath } from '@/services/graduationPathsApi';

/** Deleting a path asks first. */
export function useConfirmPathDeletion(academyId: number | null) {
  const { t } = useTranslation(['owner', 'common']);
  const remove = useDeleteGraduationPath(academyId ?? 0);
  return useCallback(
    (path: GraduationPath, onDeleted?: () => void) => {
      if (academyId === null) return;
      showAlert({
        title: t('graduationPaths.detail.delete'),
        message: t('graduationPaths.detail.deleteConfirm'),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          {
            text: t('graduationPaths.detail.delete'),
            style: 'destructive',
            onPress: () =>
              remove.mutate(path.id, {
                onSuccess: () => onDeleted?.(),
                onError: (error) => toast.error(error.message),
              }),
          },
        ],
      });
    },
    [academyId, remove, t],
  );
}
