import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';
import { PUBLIC_WEB_URL } from '@/constants/config';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import { shareOrCopy } from '@/lib/share';
import { toast } from '@/lib/toast';
import type { Academy } from '@/services/academiesApi';
import { useProfileStore } from '@/stores/profileStore';
import { inviteLink } from '@/utils/inviteLink';

/** The current academy's record; none while no academy is current (a draft is not shareable). */
function useCurrentAcademy(): Academy | null {
  return useProfileStore((state) => {
    const academy = state.user?.academy ?? null;
    return academy && state.activeAcademyId !== null && academy.id === state.activeAcademyId
      ? (academy as Academy)
      : null;
  });
}

/**
 * Invites people to the current academy: the share sheet where the platform has one, else the
 * invitation copied to the clipboard. Nothing is shared for an academy without a code.
 */
export function useShareInviteCode() {
  const { t } = useTranslation(['common', 'errors']);
  const academy = useCurrentAcademy();
  const inviteCode = academy?.join_code ?? null;
  const academyName = academy?.name ?? '';

  const shareInviteCode = useCallback(async () => {
    if (!academy || !inviteCode) {
      showAlert({ title: t('common:errors.title'), message: t('errors:shareInviteCode.notAvailable') });
      return;
    }
    const appName = t('common:app.name');
    const outcome = await shareOrCopy({
      title: t('common:shareInvite.title', { appName }),
      text: t('common:shareInvite.message', {
        appName,
        academyName,
        deeplink: inviteLink(inviteCode),
        joinCode: inviteCode,
        appLink: `${PUBLIC_WEB_URL}/get`,
      }),
    });
    if (outcome === 'copied') toast.success(t('common:shareInvite.copied'));
    if (outcome === 'failed') toast.error(t('common:shareInvite.copyFailed'));
    if (outcome === 'shared' || outcome === 'copied') {
      analytics.track('academy_join_code_shared', { academy_id: academy.id });
    }
  }, [academy, inviteCode, academyName, t]);

  return { shareInviteCode, hasInviteCode: Boolean(inviteCode), academyName, inviteCode };
}
