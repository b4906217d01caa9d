import { Button, Stack, Text, Textarea, TextInput } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useUpdateSportProfile } from '@/hooks/sportRecords/useSportRecords';
import { showAlert } from '@/lib/alerts';
import { toast } from '@/lib/toast';

interface SportProfileFormSearch {
  userId?: number;
  sportSlug?: string;
  sportName?: string;
  description?: string;
  gameplan?: string;
  gameStyle?: string;
}

const text = (value: unknown) => (typeof value === 'string' ? value : undefined);

export const Route = createFileRoute('/sport-profile-form')({
  validateSearch: (search: Record<string, unknown>): SportProfileFormSearch => ({
    ...(Number(search.userId) > 0 ? { userId: Number(search.userId) } : {}),
    ...(text(search.sportSlug) ? { sportSlug: text(search.sportSlug) } : {}),
    ...(text(search.sportName) ? { sportName: text(search.sportName) } : {}),
    ...(text(search.description) ? { description: text(search.description) } : {}),
    ...(text(search.gameplan) ? { gameplan: text(search.gameplan) } : {}),
    ...(text(search.gameStyle) ? { gameStyle: text(search.gameStyle) } : {}),
  }),
  component: SportProfileFormScreen,
});

function SportProfileFormScreen() {
  const { t } = useTranslation('common');
  const search = Route.useSearch();
  const close = useCloseModal();
  const sportName = search.sportName ?? search.sportSlug ?? '';
  return (
    <ModalFrame onClose={close} label={t('sportProfileForm.title', { sportName })}>
      {search.userId && search.sportSlug ? (
        <SportProfileForm
          {...search}
          userId={search.userId}
          sportSlug={search.sportSlug}
          sportName={sportName}
          onDone={close}
        />
      ) : null}
    </ModalFrame>
  );
}

function SportProfileForm(props: {
  userId: number;
  sportSlug: string;
  sportName: string;
  description?: string;
  gameplan?: string;
  gameStyle?: string;
  onDone(): void;
}) {
  const { t } = useTranslation(['profile', 'common']);
  const [description, setDescription] = useState(props.description ?? '');
  const [gameplan, setGameplan] = useState(props.gameplan ?? '');
  const [gameStyle, setGameStyle] = useState(props.gameStyle ?? '');
  const save = useUpdateSportProfile(props.userId, props.sportSlug);

  const submit = () =>
    save.mutate(
      { description, gameplan, gameStyle },
      {
        onSuccess: () => {
          toast.success(t('common:buttons.saved'));
          props.onDone();
        },
        onError: (error) =>
          showAlert({
            title: t('common:errors.title'),
            message: error.message || t('common:errors.generic'),
          }),
      },
    );

  return (
    <Stack gap="md" data-testid="sport-profile-form">
      <Text fw={700} size="lg">
        {t('common:sportProfileForm.title', { sportName: props.sportName })}
      </Text>
      <Textarea
        label={t('sportProfiles.description')}
        placeholder={t('sportProfiles.descriptionPlaceholder')}
        value={description}
        onChange={(event) => setDescription(event.currentTarget.value)}
        autosize
        minRows={3}
        maxLength={2000}
      />
      <Textarea
        label={t('sportProfiles.gameplan')}
        placeholder={t('sportProfiles.gameplanPlaceholder')}
        value={gameplan}
        onChange={(event) => setGameplan(event.currentTarget.value)}
        autosize
        minRows={3}
        maxLength={2000}
      />
      <TextInput
        label={t('sportProfiles.gameStyle')}
        placeholder={t('sportProfiles.gameStylePlaceholder')}
        value={gameStyle}
        onChange={(event) => setGameStyle(event.currentTarget.value)}
        maxLength={200}
        data-testid="sport-profile-game-style"
      />
      <Button onClick={submit} loading={save.isPending} data-testid="sport-profile-save">
        {t('common:sportProfileForm.submit')}
      </Button>
    </Stack>
  );
}
