import { showAlert } from '@/lib/alerts';

export type TripleConfirmSet = 'assignOwner' | 'switchMainOwner' | 'removeOwner';

/** The pause between one confirmed alert and the next, so the first has left the screen. */
export const TRIPLE_CONFIRM_PAUSE_MS = 350;

type Translate = (key: string, values?: Record<string, unknown>) => string;

/**
 * Three alerts one after the other before an ownership change; cancelling any of them ends
 * everything and `then` never runs. The last confirm button is destructive.
 */
export function tripleConfirm(set: TripleConfirmSet, name: string, t: Translate, then: () => void): void {
  const step = (index: 1 | 2 | 3) => {
    const key = `owner:ownerManagement.${set}.alert${index}`;
    showAlert({
      title: t(`${key}Title`, { name }),
      message: t(`${key}Message`, { name }),
      buttons: [
        { text: t('owner:ownerManagement.cancel'), style: 'cancel' },
        {
          text: t(`${key}Confirm`, { name }),
          style: index === 3 ? 'destructive' : 'default',
          onPress: () => {
            if (index === 3) then();
            else setTimeout(() => step((index + 1) as 2 | 3), TRIPLE_CONFIRM_PAUSE_MS);
          },
        },
      ],
    });
  };
  step(1);
}
