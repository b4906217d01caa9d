import { ActionIcon, Badge, Button, Group, TextInput } from '@mantine/core';
import { useRouter } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { statusKey } from '@/components/members/MemberRow';
import {
  activeFilterCount,
  filterChips,
  removeChip,
  type FilterChip,
  type UserFilters,
} from '@/components/members/userFilters';
import { useBeltLabel } from '@/hooks/grades/useGrades';
import { useUserFiltersStore } from '@/stores/userFiltersStore';

/** The search pause of the rosters and the member picker. */
export const SEARCH_PAUSE_MS = 400;

interface RosterFiltersProps {
  filters: UserFilters;
  onFiltersChange(filters: UserFilters): void;
  search: string;
  onSearchChange(search: string): void;
  hideStatusFilter: boolean;
}

/** A roster's search field, its filter button (opening the filter screen) and the active filters as chips. */
export function RosterFilters({
  filters,
  onFiltersChange,
  search,
  onSearchChange,
  hideStatusFilter,
}: RosterFiltersProps) {
  const { t } = useTranslation(['owner', 'common']);
  const router = useRouter();
  const beltLabel = useBeltLabel();
  const openHandOff = useUserFiltersStore((state) => state.open);
  const count = activeFilterCount(filters);
  const year = new Date().getFullYear();

  const openFilters = () => {
    openHandOff({ filters, onSelect: onFiltersChange, hideStatusFilter });
    void router.navigate({ to: '/user-filters' as '/' });
  };

  const label = (chip: FilterChip): string => {
    switch (chip.kind) {
      case 'gender':
        return t(`common:labels.${chip.value}`, { defaultValue: chip.value });
      case 'grade':
        return beltLabel(chip.value);
      case 'status':
        return t(`common:userItem.status.${statusKey(chip.value)}`, { defaultValue: chip.value });
      case 'ageCategory':
        return t(`common:ageCategories.${chip.value}`, { defaultValue: chip.value });
      case 'birthYear':
        return t('users.birthYear', { start: chip.start, end: chip.end });
    }
  };

  const chips = filterChips(filters);
  return (
    <>
      <Group wrap="nowrap" gap="xs">
        <TextInput
          style={{ flex: 1 }}
          placeholder={t('common:users.searchPlaceholder')}
          leftSection={<Icon name="search" size={18} />}
          value={search}
          onChange={(event) => onSearchChange(event.currentTarget.value)}
          data-testid="member-search"
        />
        <Button
          variant={count ? 'filled' : 'default'}
          onClick={openFilters}
          rightSection={
            count ? (
              <Badge size="sm" circle color="red" data-testid="filter-count">
                {count}
              </Badge>
            ) : null
          }
          data-testid="filter-button"
        >
          {t('users.filters')}
        </Button>
      </Group>
      {chips.length > 0 && (
        <Group gap={6} data-testid="filter-chips">
          {chips.map((chip) => {
            const text = label(chip);
            return (
              <Badge
                key={chip.kind === 'birthYear' ? 'birthYear' : `${chip.kind}-${chip.value}`}
                variant="light"
                rightSection={
                  <ActionIcon
                    size="xs"
                    variant="transparent"
                    onClick={() => onFiltersChange(removeChip(filters, chip, year))}
                    aria-label={text}
                  >
                    <Icon name="close" size={12} />
                  </ActionIcon>
                }
              >
                {text}
              </Badge>
            );
          })}
        </Group>
      )}
    </>
  );
}
