import {
  Badge,
  Group,
  Loader,
  Modal,
  ScrollArea,
  Stack,
  Text,
  TextInput,
  UnstyledButton,
} from '@mantine/core';
import { useNavigate } from '@tanstack/react-router';
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import {
  matchingItems,
  paletteItems,
  splitKeywords,
  type PaletteItem,
} from '@/components/navigation/screens';
import { useCommandPalette } from '@/hooks/navigation/useCommandPalette';
import { useScreens } from '@/hooks/navigation/useScreens';
import { searchAcademyMembers } from '@/hooks/members/memberSearch';
import { useCommandPaletteMembers, type PaletteMember } from '@/hooks/navigation/useCommandPaletteMembers';
import { useIsAcademyManager, useIsAcademyOwner, useIsAdmin } from '@/stores/profileRoles';
import { useNavigationStore } from '@/stores/navigationStore';
import { useActiveAcademyId } from '@/stores/profileStore';

type Row = { type: 'item'; item: PaletteItem } | { type: 'member'; member: PaletteMember };

/** Ctrl+K or Cmd+K anywhere toggles the palette. */
function useShortcut() {
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k') {
        event.preventDefault();
        const { commandPaletteOpen, setCommandPaletteOpen } = useNavigationStore.getState();
        setCommandPaletteOpen(!commandPaletteOpen);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}

/** Ctrl+K (Cmd+K) toggles it; Escape, the backdrop or running a row closes it. */
export function CommandPalette() {
  const { t } = useTranslation('commandPalette');
  const palette = useCommandPalette();
  useShortcut();
  return (
    <Modal
      opened={palette.isOpen}
      onClose={palette.close}
      withCloseButton={false}
      size={560}
      yOffset="12vh"
      padding={0}
      overlayProps={{ backgroundOpacity: 0.5 }}
      aria-label={t('placeholder')}
    >
      {palette.isOpen && <PaletteBody onDone={palette.close} />}
    </Modal>
  );
}

/** Mounted afresh at each opening: empty query, first row selected. */
function PaletteBody({ onDone }: { onDone: () => void }) {
  const { t } = useTranslation('commandPalette');
  const navigate = useNavigate();
  const isAcademyManager = useIsAcademyManager();
  const isAcademyOwner = useIsAcademyOwner();
  const isAdmin = useIsAdmin();
  const academyId = useActiveAcademyId();
  const [query, setQuery] = useState('');
  const [selected, setSelected] = useState(0);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const timer = setTimeout(() => inputRef.current?.focus(), 50);
    return () => clearTimeout(timer);
  }, []);

  const screens = useScreens();
  const items = useMemo(
    () =>
      matchingItems(
        paletteItems(screens),
        query,
        { isAcademyManager, isAdmin, isAcademyOwner },
        (item) => t(`items.${item.key}`),
        (item) => splitKeywords(t(`keywords.${item.key}`, { defaultValue: '' })),
      ),
    [screens, query, isAcademyManager, isAdmin, isAcademyOwner, t],
  );
  const members = useCommandPaletteMembers(query, academyId, isAcademyManager, searchAcademyMembers);
  const navigationRows: Row[] = items
    .filter((item) => item.kind === 'navigation')
    .map((item) => ({ type: 'item', item }));
  const memberRows: Row[] = (members.data ?? []).slice(0, 5).map((member) => ({ type: 'member', member }));
  const actionRows: Row[] = items
    .filter((item) => item.kind === 'action')
    .map((item) => ({ type: 'item', item }));
  const rows = [...navigationRows, ...memberRows, ...actionRows];

  useEffect(() => {
    listRef.current?.querySelector(`[data-row="${selected}"]`)?.scrollIntoView?.({ block: 'nearest' });
  }, [selected]);

  const run = (row: Row | undefined) => {
    if (!row) return;
    onDone();
    const to = row.type === 'member' ? `/profile/${row.member.id}` : row.item.path;
    void navigate({ to: to as '/' });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      setSelected((index) => Math.min(index + 1, Math.max(rows.length - 1, 0)));
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      setSelected((index) => Math.max(index - 1, 0));
    } else if (event.key === 'Enter') {
      event.preventDefault();
      run(rows[selected]);
    }
  };

  const renderRow = (row: Row, rowIndex: number) => {
    const label =
      row.type === 'item'
        ? t(`items.${row.item.key}`)
        : [row.member.firstName, row.member.lastName].filter(Boolean).join(' ') || row.member.email || '';
    const active = rowIndex === selected;
    return (
      <UnstyledButton
        key={row.type === 'item' ? row.item.key : `member-${row.member.id}`}
        id={`palette-row-${rowIndex}`}
        data-row={rowIndex}
        role="option"
        aria-selected={active}
        tabIndex={-1}
        onMouseEnter={() => setSelected(rowIndex)}
        onClick={() => run(row)}
        px="sm"
        py={8}
        style={{ borderRadius: 8, background: active ? 'var(--mantine-primary-color-light)' : undefined }}
      >
        <Group gap="sm" wrap="nowrap">
          <Icon name={row.type === 'item' ? row.item.icon : 'person'} size={20} />
          <Text size="sm">{label}</Text>
        </Group>
      </UnstyledButton>
    );
  };

  const section = (title: string, sectionRows: Row[], firstIndex: number, loading = false) =>
    sectionRows.length > 0 || loading ? (
      <Stack gap={2} key={title}>
        <Group gap="xs" px="sm" pt="xs">
          <Text size="xs" fw={700} c="dimmed" tt="uppercase">
            {title}
          </Text>
          {loading && <Loader size={12} />}
        </Group>
        {sectionRows.map((row, offset) => renderRow(row, firstIndex + offset))}
      </Stack>
    ) : null;

  return (
    <>
      <TextInput
        ref={inputRef}
        value={query}
        onChange={(event) => {
          setQuery(event.currentTarget.value);
          setSelected(0);
        }}
        onKeyDown={onKeyDown}
        placeholder={t('placeholder')}
        aria-label={t('placeholder')}
        aria-controls="command-palette-rows"
        aria-activedescendant={rows.length ? `palette-row-${selected}` : undefined}
        leftSection={<Icon name="search" size={20} />}
        rightSection={
          <Badge variant="light" color="gray" size="sm">
            Esc
          </Badge>
        }
        rightSectionWidth={56}
        size="md"
        variant="unstyled"
        px="sm"
        py={4}
        style={{ borderBottom: '1px solid var(--mantine-color-default-border)' }}
        data-testid="command-palette-input"
        data-autofocus
      />
      <ScrollArea.Autosize mah="50vh" type="auto">
        <Stack
          gap={6}
          p="xs"
          ref={listRef}
          id="command-palette-rows"
          role="listbox"
          data-testid="command-palette-rows"
        >
          {section(t('sections.navigation'), navigationRows, 0)}
          {section(t('sections.members'), memberRows, navigationRows.length, members.isFetching)}
          {section(t('sections.actions'), actionRows, navigationRows.length + memberRows.length)}
          {rows.length === 0 && !members.isFetching && (
            <Text size="sm" c="dimmed" ta="center" py="md">
              {t('noResults')}
            </Text>
          )}
        </Stack>
      </ScrollArea.Autosize>
    </>
  );
}
