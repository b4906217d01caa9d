import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import type { MemberActionHandlers } from '@/components/members/memberActions';
import { membershipIn } from '@/components/members/MemberRow';
import { useBlockUser, useExcludeUser, useValidateUser } from '@/hooks/members/useMembershipMutations';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import { toast } from '@/lib/toast';
import type { User } from '@/services/authApi';
import { useActiveAcademyId } from '@/stores/profileStore';

interface Options {
  /** How success and failure are reported: the owner roster toasts its failures, the members roster alerts. */
  feedback: 'toast' | 'alert';
  /** Whether the role screen is told the member's name. */
  withUserName: boolean;
}

/** The owner roster opens the final exclusion confirmation once the first one has gone. */
const OWNER_SECOND_ALERT_DELAY_MS = 100;

/** Role, validate, block and exclude as the rosters run them, each after its confirmation. */
export function useMemberActions({ feedback, withUserName }: Options): Required<MemberActionHandlers> {
  const { t } = useTranslation(['owner', 'common']);
  const router = useRouter();
  const academyId = useActiveAcademyId();
  const validate = useValidateUser();
  const block = useBlockUser();
  const exclude = useExcludeUser();
  const names = (user: User) => ({ firstName: user.firstName, lastName: user.lastName });

  // Success is an alert on both rosters; only failures differ.
  const succeeded = (message: string) => showAlert({ title: t('common:success.title'), message });
  const failed = (message: string) => {
    if (feedback === 'toast') toast.error(message);
    else showAlert({ title: t('common:errors.title'), message });
  };

  const onChangeRole = (user: User) => {
    const userName = `${user.firstName ?? ''} ${user.lastName ?? ''}`.trim();
    const role = membershipIn(user, academyId)?.role;
    void router.navigate({
      to: '/role-selector' as '/',
      search: {
        userId: user.id,
        currentRole: role ? role.charAt(0).toUpperCase() + role.slice(1) : 'Student',
        ...(withUserName && userName ? { userName } : {}),
      } as never,
    });
  };

  const onValidate = (user: User) =>
    showAlert({
      title: t('users.validate.title'),
      message: t('users.validate.message', names(user)),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('users.validate.button'),
          onPress: () =>
            validate.mutate(user.id, {
              onSuccess: () => succeeded(t('users.validate.success', names(user))),
              onError: () => failed(t('users.validate.error')),
            }),
        },
      ],
    });

  const onBlock = (user: User) =>
    showAlert({
      title: t('users.block.title'),
      message: t('users.block.message', names(user)),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('users.block.button'),
          style: 'destructive',
          onPress: () =>
            block.mutate(user.id, {
              onSuccess: () => succeeded(t('users.block.success', names(user))),
              onError: () => failed(t('users.block.error')),
            }),
        },
      ],
    });

  const onExclude = (user: User) => {
    const run = () =>
      exclude.mutate(user.id, {
        onSuccess: () => {
          analytics.track('user_deleted_by_owner', { user_id: user.id });
          if (feedback === 'toast') toast.success(t('users.exclude.success', names(user)));
          else succeeded(t('users.exclude.success', names(user)));
        },
        onError: () => failed(t('users.exclude.error')),
      });
    const finalConfirmation = () =>
      showAlert({
        title: t('users.exclude.confirmTitle'),
        message: t('users.exclude.confirmMessage', names(user)),
        buttons: [
          { text: t('users.exclude.cancelButton'), style: 'cancel' },
          { text: t('users.exclude.button'), style: 'destructive', onPress: run },
        ],
      });
    showAlert({
      title: t('users.exclude.title'),
      message: t('users.exclude.message', names(user)),
      buttons: [
        { text: t('common:buttons.cancel'), style: 'cancel' },
        {
          text: t('users.exclude.continueButton'),
          style: 'destructive',
          onPress: () =>
            setTimeout(finalConfirmation, feedback === 'toast' ? OWNER_SECOND_ALERT_DELAY_MS : 0),
        },
      ],
    });
  };

  return { onChangeRole, onValidate, onBlock, onExclude };
}
