import { Button, Stack, Text, Title, UnstyledButton, Group, Paper } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { Icon } from '@/components/Icon';
import { useAcademyDetails } from '@/hooks/academies/useAcademies';
import { useSportPickerStore } from '@/stores/pickerStores';
import { useActiveAcademyId } from '@/stores/profileStore';

interface SportFilterSearch {
  currentSportId?: number;
}

const readSportFilterSearch = (search: Record<string, unknown>): SportFilterSearch => {
  const id = Number(search.currentSportId);
  return search.currentSportId != null && Number.isInteger(id) && id > 0 ? { currentSportId: id } : {};
};

export const Route = createFileRoute('/sport-filter')({
  staticData: { modal: true },
  validateSearch: readSportFilterSearch,
  component: SportFilterScreen,
});

/** Narrows a list to one of the current academy's sports, for the screen that asked. */
function SportFilterScreen() {
  const { t } = useTranslation('classes');
  const { currentSportId } = useModalSearch(readSportFilterSearch);
  const close = useCloseModal('/');
  const academy = useAcademyDetails(useActiveAcademyId());
  const sports = academy.data?.sports ?? [];

  const pick = (sportId: number | null) => {
    useSportPickerStore.getState().deliver(sportId);
    close();
  };
  const row = (key: string, label: string, sportId: number | null) => (
    <UnstyledButton key={key} onClick={() => pick(sportId)} data-testid={`sport-filter-${key}`}>
      <Paper withBorder p="sm" radius="md">
        <Group justify="space-between" wrap="nowrap">
          <Text fw={500}>{label}</Text>
          {(currentSportId ?? null) === sportId && <Icon name="check" />}
        </Group>
      </Paper>
    </UnstyledButton>
  );

  return (
    <ModalFrame onClose={close} label={t('sportFilter.title')}>
      <Stack gap="sm" data-testid="sport-filter">
        <Title order={3}>{t('sportFilter.title')}</Title>
        {row('all', t('sportFilter.all'), null)}
        {sports.map((sport) => row(String(sport.id), sport.name, sport.id))}
        <Button variant="default" onClick={close}>
          {t('common:buttons.cancel')}
        </Button>
      </Stack>
    </ModalFrame>
  );
}
