import { useTranslation } from 'react-i18next';
import { useDeleteRecurrenceRule } from '@/hooks/classes/useClassMutations';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';
import type { RecurrenceRule } from '@/services/classTypes';

/** Deleting a rule takes two confirmations: its future classes go with it. */
export function useConfirmRuleDeletion(academyId: number | null) {
  const { t } = useTranslation(['owner', 'common']);
  const remove = useDeleteRecurrenceRule(academyId);
  const deleteNow = (rule: RecurrenceRule) =>
    remove.mutate(rule.id, {
      onError: (error) => toast.error(t('common:errors.title'), error.message),
    });
  const confirmAgain = (rule: RecurrenceRule) =>
    showAlert({
      title: t('recurrenceRuleCard.deleteAlert.finalTitle'),
      message: t('recurrenceRuleCard.deleteAlert.finalMessage'),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('recurrenceRuleCard.deleteAlert.confirmDelete'),
          style: 'destructive',
          onPress: () => deleteNow(rule),
        },
      ],
    });
  return (rule: RecurrenceRule) =>
    showAlert({
      title: t('recurrenceRuleCard.deleteAlert.title'),
      message: t('recurrenceRuleCard.deleteAlert.message', { title: rule.title }),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('recurrenceRuleCard.deleteAlert.continue'),
          style: 'destructive',
          onPress: () => confirmAgain(rule),
        },
      ],
    });
}
