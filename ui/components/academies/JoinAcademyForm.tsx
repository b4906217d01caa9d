import { Alert, Button, Group, Stack, Text, TextInput, ThemeIcon, Title } from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { Icon } from '@/components/Icon';
import { useJoinAcademyWithCode } from '@/hooks/academies/useJoinAcademyWithCode';
import { showAlert } from '@/lib/alerts';
import { analytics } from '@/lib/analytics';
import { useProfileStore } from '@/stores/profileStore';
import { checkJoinCode, joinFailure } from '@/utils/joinAcademyForm';

/** The academy just joined and the user's standing in it, as the profile holds them now. */
function joinedAcademy() {
  const { user, activeAcademyId } = useProfileStore.getState();
  const academy = user?.academy && user.academy.id === activeAcademyId ? user.academy : null;
  const membership = user?.user_roles.find((entry) => entry.academy_id === activeAcademyId);
  return { academy, status: membership?.status ?? null };
}

/** The join-by-code form of a signed-in user. */
export function JoinAcademyForm({ initialCode }: { initialCode: string }) {
  const { t } = useTranslation(['academy', 'validation', 'common']);
  const close = useCloseModal('/');
  const navigate = useNavigate();
  const join = useJoinAcademyWithCode();
  const [code, setCode] = useState(initialCode);
  const [error, setError] = useState<string | null>(null);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (join.isPending) return;
    const checked = checkJoinCode(code);
    if (!checked.ok) {
      setError(t(checked.error.key, { min: checked.error.min }));
      return;
    }
    setError(null);
    join.mutate(checked.code, {
      onSuccess: () => {
        const { academy, status } = joinedAcademy();
        analytics.track('academy_joined', {
          academy_id: academy?.id ?? null,
          academy_name: academy?.name ?? null,
          join_code: checked.code,
        });
        const pending = status === 'pending_for_approval';
        showAlert({
          title: t(pending ? 'join.successTitlePending' : 'join.successTitleValidated'),
          message: pending
            ? t('join.successMessagePending', { academyName: academy?.name || t('join.academyFallback') })
            : t('join.successMessageValidated'),
          buttons: [
            {
              text: t('common:buttons.ok'),
              onPress: () => void navigate({ to: '/', replace: true }),
            },
          ],
        });
      },
      onError: (failure) => {
        const { placement, message } = joinFailure(failure);
        if (placement === 'field') setError(message);
        else showAlert({ title: t('join.errorTitle'), message });
      },
    });
  };

  return (
    <ModalFrame onClose={close} label={t('join.title')}>
      <form onSubmit={submit} noValidate data-testid="join-academy-screen">
        <Stack gap="lg" maw={480} mx="auto" py="md">
          <Stack gap="xs" align="center" ta="center">
            <ThemeIcon size={64} radius="xl" variant="light">
              <Icon name="group_add" size={36} />
            </ThemeIcon>
            <Title order={2}>{t('join.title')}</Title>
            <Text c="dimmed">{t('join.description')}</Text>
          </Stack>
          <Alert variant="light" color="blue" icon={<Icon name="info" size={20} />}>
            {t('join.infoMessage')}
          </Alert>
          <TextInput
            label={t('join.codeLabel')}
            placeholder="ABC123"
            value={code}
            onChange={(event) => {
              setCode(event.currentTarget.value);
              setError(null);
            }}
            error={error}
            disabled={join.isPending}
            autoCapitalize="characters"
            autoCorrect="off"
            autoComplete="off"
            spellCheck={false}
            size="md"
            styles={{ input: { letterSpacing: 2, fontWeight: 600 } }}
            data-autofocus
          />
          <Group grow>
            <Button variant="default" onClick={close} disabled={join.isPending}>
              {t('join.cancelButton')}
            </Button>
            <Button type="submit" loading={join.isPending}>
              {t('join.submitButton')}
            </Button>
          </Group>
        </Stack>
      </form>
    </ModalFrame>
  );
}
