import { Alert, Button, Chip, Group, SegmentedControl, Select, Stack, Text, Title } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { statusKey } from '@/components/members/MemberRow';
import {
  activeFilterCount,
  AGE_CATEGORIES,
  birthYearChoices,
  DEFAULT_USER_FILTERS,
  isReversedRange,
  MEMBER_STATUSES,
  setBirthYear,
  SORT_FIELDS,
  toggleAgeCategory,
  type UserFilters,
} from '@/components/members/userFilters';
import { BELT_COLORS } from '@/constants/belts';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useUserFiltersStore } from '@/stores/userFiltersStore';

export const Route = createFileRoute('/user-filters')({
  staticData: { modal: true },
  component: UserFiltersScreen,
});

const GENDERS = ['male', 'female', 'other'] as const;

/** Edits a copy of the filters a member list handed over; "Apply" hands the copy back. */
function UserFiltersScreen() {
  const { t } = useTranslation(['common', 'owner']);
  const close = useCloseModal('/owner/users');
  const beltLabel = useBeltLabel();
  const handOff = useUserFiltersStore();
  const [filters, setFilters] = useState<UserFilters>(handOff.filters);
  const year = new Date().getFullYear();
  const years = birthYearChoices(year);
  const reversed = isReversedRange(filters);
  const change = (changes: Partial<UserFilters>) => setFilters((current) => ({ ...current, ...changes }));

  const apply = () => {
    if (reversed) return;
    handOff.onSelect?.(filters);
    close();
  };

  return (
    <ModalFrame onClose={close} label={t('userFilters.title')}>
      <Stack gap="lg" maw={620} mx="auto" w="100%" data-testid="user-filters">
        <Title order={3}>{t('userFilters.title')}</Title>

        <Stack gap="xs">
          <Text fw={600}>{t('userFilters.sections.gender')}</Text>
          <Group gap="xs">
            {GENDERS.map((gender) => (
              <Chip
                key={gender}
                checked={filters.gender === gender}
                onChange={() => change({ gender: filters.gender === gender ? null : gender })}
                data-testid={`gender-${gender}`}
              >
                {t(`labels.${gender}`)}
              </Chip>
            ))}
          </Group>
        </Stack>

        <Stack gap="xs">
          <Text fw={600}>{t('userFilters.sections.ageCategory')}</Text>
          <Text size="xs" c="dimmed">
            {t('userFilters.hints.ageCategoryRange')}
          </Text>
          <Group gap="xs">
            {AGE_CATEGORIES.map(({ value }) => (
              <Chip
                key={value}
                size="xs"
                checked={filters.ageCategories.includes(value)}
                onChange={() => setFilters((current) => toggleAgeCategory(current, value, year))}
                data-testid={`age-${value}`}
              >
                {t(`ageCategories.${value}`)}
              </Chip>
            ))}
          </Group>
          <Text size="sm" c="dimmed">
            {t('userFilters.hints.preciseSelection')}
          </Text>
          <Group grow>
            {(['start', 'end'] as const).map((end) => (
              <Select
                key={end}
                placeholder={t(
                  end === 'start' ? 'userFilters.placeholders.from' : 'userFilters.placeholders.to',
                )}
                aria-label={t(
                  end === 'start' ? 'userFilters.placeholders.from' : 'userFilters.placeholders.to',
                )}
                data={years}
                value={end === 'start' ? filters.birthYearStart : filters.birthYearEnd}
                onChange={(value) => setFilters((current) => setBirthYear(current, end, value))}
                clearable
                searchable
                data-testid={`birth-year-${end}`}
              />
            ))}
          </Group>
          {reversed && (
            <Alert color="red" variant="light" data-testid="reversed-range">
              {t('userFilters.errors.reversedRange')}
            </Alert>
          )}
        </Stack>

        <Stack gap="xs">
          <Text fw={600}>
            {filters.grades.length
              ? t('userFilters.sections.beltWithCount', { count: filters.grades.length })
              : t('userFilters.sections.belt')}
          </Text>
          <Chip.Group multiple value={filters.grades} onChange={(grades) => change({ grades })}>
            <Group gap="xs">
              {BELT_COLORS.map(({ code }) => (
                <Chip key={code} value={code} size="xs" data-testid={`belt-${code}`}>
                  {beltLabel(code)}
                </Chip>
              ))}
            </Group>
          </Chip.Group>
        </Stack>

        {!handOff.hideStatusFilter && (
          <Stack gap="xs">
            <Text fw={600}>{t('userFilters.sections.status')}</Text>
            <Chip.Group multiple value={filters.status} onChange={(status) => change({ status })}>
              <Group gap="xs">
                {MEMBER_STATUSES.map((status) => (
                  <Chip key={status} value={status} size="xs" data-testid={`status-${status}`}>
                    {t(`userItem.status.${statusKey(status)}`)}
                  </Chip>
                ))}
              </Group>
            </Chip.Group>
          </Stack>
        )}

        <Stack gap="xs">
          <Text fw={600}>{t('userFilters.sections.sortBy')}</Text>
          <Select
            aria-label={t('userFilters.sections.sortBy')}
            data={SORT_FIELDS.map((field) => ({ value: field, label: t(`sortFields.${field}`) }))}
            value={filters.orderBy}
            onChange={(value) =>
              change({
                orderBy: SORT_FIELDS.find((field) => field === value) ?? DEFAULT_USER_FILTERS.orderBy,
              })
            }
            allowDeselect={false}
          />
          <SegmentedControl
            data={(['asc', 'desc'] as const).map((dir) => ({ value: dir, label: t(`sortDirection.${dir}`) }))}
            value={filters.orderDir}
            onChange={(value) => change({ orderDir: value === 'desc' ? 'desc' : 'asc' })}
          />
        </Stack>

        <Group justify="space-between">
          {activeFilterCount(filters) > 0 ? (
            <Button
              variant="subtle"
              onClick={() => setFilters({ ...DEFAULT_USER_FILTERS })}
              data-testid="clear-filters"
            >
              {t('userFilters.buttons.clear')}
            </Button>
          ) : (
            <span />
          )}
          <Button onClick={apply} disabled={reversed} data-testid="apply-filters">
            {t('userFilters.buttons.apply')}
          </Button>
        </Group>
      </Stack>
    </ModalFrame>
  );
}
