import { Badge, Center, Checkbox, Group, Loader, Stack, Text } from '@mantine/core';
import { useDebouncedValue } from '@mantine/hooks';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { fullName } from '@/components/classes/memberPicking';
import { MemberPickLine } from '@/components/classes/MemberPickLine';
import { enrolmentOrder, isManaged } from '@/components/course/memberChoice';
import { RosterFilters, SEARCH_PAUSE_MS } from '@/components/members/RosterFilters';
import { DEFAULT_USER_FILTERS, filtersToQuery, type UserFilters } from '@/components/members/userFilters';
import { useAcademyUsers } from '@/hooks/members/useAcademyUsers';
import type { User } from '@/services/authApi';

const ROSTER_LIMIT = 999;
/** Unless the filters say otherwise, only members who may be enrolled are offered. */
const ENROLLABLE = ['validated', 'owner_managed'];

/** The academy's members, searched and filtered as the rosters are, for an enrolment screen. */
export function useMemberChoice(academyId: number | null) {
  const [filters, setFilters] = useState<UserFilters>(DEFAULT_USER_FILTERS);
  const [text, setText] = useState('');
  const [debounced] = useDebouncedValue(text, SEARCH_PAUSE_MS);
  const query = filtersToQuery(filters, debounced);
  const roster = useAcademyUsers(academyId, {
    ...query,
    status: query.status?.length ? query.status : ENROLLABLE,
    limit: ROSTER_LIMIT,
  });
  return { filters, setFilters, text, setText, roster, members: roster.data?.data ?? [] };
}

export type MemberChoice = ReturnType<typeof useMemberChoice>;

/**
 * The search, the filters and the members to tick. `locked` members are shown first, greyed and
 * not selectable (already in); `blocked` ones are greyed because no more can be chosen.
 */
export function MemberChoiceList({
  choice,
  academyId,
  chosen,
  onToggle,
  locked,
  lockedLabel,
  isBlocked,
  blockedLabel,
  first,
}: {
  choice: MemberChoice;
  academyId: number | null;
  chosen: ReadonlySet<number>;
  onToggle(id: number): void;
  locked: ReadonlySet<number>;
  lockedLabel: string;
  isBlocked(user: User): boolean;
  blockedLabel: string;
  /** Shown before the others (besides the locked ones). */
  first: ReadonlySet<number>;
}) {
  const { t } = useTranslation('classes');
  const ordered = enrolmentOrder(choice.members, new Set([...locked, ...first]), academyId);
  let list;
  if (choice.roster.isPending && academyId !== null)
    list = (
      <Center py="lg">
        <Loader size="sm" />
      </Center>
    );
  else if (choice.roster.isError) list = <Text c="red">{choice.roster.error.message}</Text>;
  else if (ordered.length === 0) list = <Text c="dimmed">{t('enrollSelect.empty')}</Text>;
  else
    list = (
      <Stack gap="xs">
        {ordered.map((user) => {
          const isLocked = locked.has(user.id);
          const greyed = isLocked || (!chosen.has(user.id) && isBlocked(user));
          return (
            <div key={user.id} style={{ opacity: greyed ? 0.5 : 1 }}>
              <MemberPickLine
                user={user}
                academyId={academyId}
                onPress={() => !greyed && onToggle(user.id)}
                testId={`member-choice-${user.id}`}
                leading={
                  <Checkbox
                    checked={isLocked || chosen.has(user.id)}
                    disabled={greyed}
                    readOnly
                    tabIndex={-1}
                    aria-label={fullName(user)}
                  />
                }
              />
              <Group gap={4} mt={2}>
                {isLocked && <Badge size="xs">{lockedLabel}</Badge>}
                {!isLocked && greyed && (
                  <Badge size="xs" color="gray">
                    {blockedLabel}
                  </Badge>
                )}
                {isManaged(user, academyId) && (
                  <Badge size="xs" variant="light" color="grape">
                    {t('enrollSelect.badges.managed')}
                  </Badge>
                )}
              </Group>
            </div>
          );
        })}
      </Stack>
    );
  return (
    <Stack gap="sm">
      <RosterFilters
        filters={choice.filters}
        onFiltersChange={choice.setFilters}
        search={choice.text}
        onSearchChange={choice.setText}
        hideStatusFilter={false}
      />
      {list}
    </Stack>
  );
}
