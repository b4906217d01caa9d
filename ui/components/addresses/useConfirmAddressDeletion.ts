import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { useDeleteAddress } from '@/hooks/addresses/useAddressMutations';
import { showAlert } from '@/lib/alerts';
import type { AcademyAddress } from '@/services/academiesApi';

/**
 * Deleting a place asks first, and is refused while it is the academy's only one: classes and
 * the public page need somewhere to point.
 */
export function useConfirmAddressDeletion(academyId: number | null, addresses: AcademyAddress[] | undefined) {
  const { t } = useTranslation(['owner', 'common']);
  const remove = useDeleteAddress();
  return useCallback(
    (address: AcademyAddress, onDeleted?: () => void) => {
      if (academyId === null) return;
      if ((addresses?.length ?? 0) <= 1) {
        showAlert({
          title: t('addresses.detail.deleteBlockedTitle'),
          message: t('addresses.detail.deleteBlockedMessage'),
        });
        return;
      }
      showAlert({
        title: t('addresses.detail.deleteTitle'),
        message: t('addresses.detail.deleteMessage', { name: address.name }),
        buttons: [
          { text: t('common:buttons.cancel'), style: 'cancel' },
          {
            text: t('addresses.detail.delete'),
            style: 'destructive',
            onPress: () =>
              remove.mutate(
                { academyId, addressId: address.id },
                {
                  onSuccess: () => {
                    showAlert({
                      title: t('common:success.title'),
                      message: t('addresses.detail.deleted'),
                    });
                    onDeleted?.();
                  },
                  onError: (error) =>
                    showAlert({
                      title: t('common:errors.title'),
                      message: error.message || t('addresses.detail.deleteFailed'),
                    }),
                },
              ),
          },
        ],
      });
    },
    [academyId, addresses, remove, t],
  );
}
