import { Alert, Button, Radio, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { tripleConfirm, type TripleConfirmSet } from '@/components/members/tripleConfirm';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import {
  useAssignOwnerRole,
  useDemoteToStudent,
  usePromoteToProfessor,
  useRemoveOwnerRole,
  useSwitchMainOwner,
} from '@/hooks/members/useRoleMutations';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import { useActiveAcademy, useActiveAcademyId, useUserId } from '@/stores/profileStore';

export const Route = createFileRoute('/role-selector')({
  staticData: { modal: true },
  component: RoleSelectorScreen,
});

type Role = 'Student' | 'Professor' | 'Owner';

function readRole(value: string | null): Role {
  const lower = (value ?? '').toLowerCase();
  return lower === 'owner' ? 'Owner' : lower === 'professor' ? 'Professor' : 'Student';
}

/** Changes a member's role in the current academy; owners' roles are the main owner's to change. */
function RoleSelectorScreen() {
  const { t } = useTranslation(['owner', 'common']);
  const close = useCloseModal('/owner/users');
  const query = useScreenSearchParams();
  const targetId = Number(query.get('userId')) || null;
  const currentRole = readRole(query.get('currentRole'));
  const name = query.get('userName') || t('roleSelector.defaultUserName');
  const academyId = useActiveAcademyId();
  const academy = useActiveAcademy();
  const viewerId = useUserId();
  const viewerIsMainOwner = academy?.owner_id != null && academy.owner_id === viewerId;
  const targetIsMainOwner = currentRole === 'Owner' && academy?.owner_id === targetId;
  const targetIsCoOwner = currentRole === 'Owner' && !targetIsMainOwner;
  const [choice, setChoice] = useState<Role>(currentRole);
  const promote = usePromoteToProfessor();
  const demote = useDemoteToStudent();
  const assignOwner = useAssignOwnerRole();
  const removeOwner = useRemoveOwnerRole();
  const switchMain = useSwitchMainOwner();
  const busy = [promote, demote, assignOwner, removeOwner, switchMain].some((mutation) => mutation.isPending);

  const failed = (error: unknown) =>
    showAlert({
      title: t('common:errors.title'),
      message: (error instanceof Error && error.message) || t('roleSelector.errors.updateFailed'),
    });
  const confirmThrice = (set: TripleConfirmSet, then: () => void) => tripleConfirm(set, name, t, then);

  if (targetIsMainOwner || (targetIsCoOwner && !viewerIsMainOwner))
    return (
      <ModalFrame onClose={close} label={t('roleSelector.title')}>
        <Stack gap="md" maw={520} mx="auto" w="100%" data-testid="role-selector">
          <Title order={3}>{t('roleSelector.title')}</Title>
          <Alert color="gray" title={t('roleSelector.owner.title')} data-testid="owner-role-fixed">
            {t('roleSelector.owner.description')}
          </Alert>
        </Stack>
      </ModalFrame>
    );

  const confirm = () => {
    if (!targetId || academyId === null) {
      showAlert({ title: t('common:errors.title'), message: t('roleSelector.errors.missingInfo') });
      return;
    }
    const member = { academyId, userId: targetId };
    const settle = { onSuccess: close, onError: failed };
    if (choice === 'Owner') {
      confirmThrice('assignOwner', () => assignOwner.mutate(member, settle));
      return;
    }
    if (targetIsCoOwner) {
      confirmThrice('removeOwner', () =>
        removeOwner.mutate(member, {
          onSuccess: () => {
            if (choice === 'Professor') promote.mutate(member, settle);
            else close();
          },
          onError: failed,
        }),
      );
      return;
    }
    const change = choice === 'Professor' ? promote : demote;
    change.mutate(member, {
      onSuccess: () => {
        analytics.track('user_role_changed', {
          user_id: targetId,
          old_role: currentRole,
          new_role: choice,
        });
        close();
      },
      onError: failed,
    });
  };

  const transferMainOwnership = () => {
    if (!targetId || academyId === null) return;
    confirmThrice('switchMainOwner', () =>
      switchMain.mutate({ academyId, newOwnerId: targetId }, { onSuccess: close, onError: failed }),
    );
  };

  const options: Role[] = viewerIsMainOwner ? ['Student', 'Professor', 'Owner'] : ['Student', 'Professor'];
  return (
    <ModalFrame onClose={close} label={t('roleSelector.title')}>
      <Stack gap="md" maw={520} mx="auto" w="100%" data-testid="role-selector">
        <Title order={3}>{t('roleSelector.title')}</Title>
        <Text c="dimmed">{t('roleSelector.description')}</Text>
        <Radio.Group value={choice} onChange={(value) => setChoice(readRole(value))}>
          <Stack gap="sm">
            {options.map((role) => (
              <Radio
                key={role}
                value={role}
                label={t(`roleSelector.roles.${role.toLowerCase()}`)}
                disabled={busy}
                data-testid={`role-${role.toLowerCase()}`}
              />
            ))}
          </Stack>
        </Radio.Group>
        <Button
          onClick={confirm}
          disabled={choice === currentRole || busy}
          loading={busy}
          data-testid="role-confirm"
        >
          {t('roleSelector.buttons.confirm')}
        </Button>
        {viewerIsMainOwner && targetIsCoOwner && (
          <Button
            variant="outline"
            color="red"
            onClick={transferMainOwnership}
            disabled={busy}
            data-testid="switch-main-owner"
          >
            {t('ownerManagement.switchMainOwner.button')}
          </Button>
        )}
      </Stack>
    </ModalFrame>
  );
}
