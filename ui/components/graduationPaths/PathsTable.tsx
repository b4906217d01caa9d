import { ActionIcon, Badge, Group, Table, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { Icon } from '@/components/Icon';
import { BeltDot } from '@/components/graduations/BeltDot';
import type { GraduationPath } from '@/services/graduationPathsApi';
import { usePathLadder } from './gradeLookup';
import { nextPathSort, type PathSort, type PathSortColumn } from './pathSort';

// Badges in a table cell keep their whole label instead of shrinking with the column.
const FULL_BADGE = { root: { minWidth: 'max-content' }, label: { overflow: 'visible' } };

interface PathsTableProps {
  paths: GraduationPath[];
  sort: PathSort;
  onSort(sort: PathSort): void;
  onOpen(path: GraduationPath): void;
  /** Owners only: professors follow paths, they do not change them. */
  onEdit?(path: GraduationPath): void;
  onDelete?(path: GraduationPath): void;
}

/** The desktop layout's paths: one row each, already sorted by the caller. */
export function PathsTable({ paths, sort, onSort, onOpen, onEdit, onDelete }: PathsTableProps) {
  const { t } = useTranslation('owner');
  const header = (column: PathSortColumn) => {
    const sorted = sort.column === column;
    return (
      <Table.Th
        key={column}
        aria-sort={sorted ? (sort.direction === 'asc' ? 'ascending' : 'descending') : 'none'}
      >
        <UnstyledButton onClick={() => onSort(nextPathSort(sort, column))} data-testid={`sort-${column}`}>
          <Group gap={4} wrap="nowrap">
            <Text size="sm" fw={700}>
              {t(`graduationPaths.columns.${column}`)}
            </Text>
            <Icon
              name={sorted ? (sort.direction === 'asc' ? 'arrow_upward' : 'arrow_downward') : 'unfold_more'}
              size={14}
            />
          </Group>
        </UnstyledButton>
      </Table.Th>
    );
  };
  return (
    <Table highlightOnHover verticalSpacing="sm" style={{ whiteSpace: 'nowrap' }}>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>
            <Text size="sm" fw={700}>
              {t('graduationPaths.columns.belt')}
            </Text>
          </Table.Th>
          {header('name')}
          {header('sport')}
          {header('students')}
          {header('status')}
          <Table.Th>
            <Text size="sm" fw={700}>
              {t('graduationPaths.columns.origin')}
            </Text>
          </Table.Th>
          {(onEdit || onDelete) && <Table.Th />}
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {paths.map((path) => (
          <PathRow key={path.id} path={path} onOpen={onOpen} onEdit={onEdit} onDelete={onDelete} />
        ))}
      </Table.Tbody>
    </Table>
  );
}

function PathRow({
  path,
  onOpen,
  onEdit,
  onDelete,
}: {
  path: GraduationPath;
  onOpen(path: GraduationPath): void;
  onEdit?(path: GraduationPath): void;
  onDelete?(path: GraduationPath): void;
}) {
  const { t } = useTranslation('owner');
  const { sport, gradeById } = usePathLadder(path.sportId);
  const target = gradeById(path.gradeId);
  return (
    <Table.Tr
      style={{ cursor: 'pointer' }}
      onClick={() => onOpen(path)}
      data-testid={`graduation-path-${path.id}`}
    >
      <Table.Td>{target && <BeltDot code={target.code} size={18} />}</Table.Td>
      <Table.Td>
        <Text fw={600}>{path.name}</Text>
      </Table.Td>
      <Table.Td>{sport?.name ?? ''}</Table.Td>
      <Table.Td>
        {t('graduationPaths.eligibleCount', {
          eligible: path.qualifiedStudentCount ?? 0,
          total: path.totalStudentCount ?? 0,
        })}
      </Table.Td>
      <Table.Td>
        <Badge styles={FULL_BADGE} color={path.active ? 'teal' : 'gray'}>
          {t(path.active ? 'graduationPaths.active' : 'graduationPaths.inactive')}
        </Badge>
      </Table.Td>
      <Table.Td>
        <Group gap={4}>
          <Badge
            styles={FULL_BADGE}
            variant="light"
            color={
              path.origin === 'default'
                ? path.complianceStatus === 'non_compliant'
                  ? 'orange'
                  : 'blue'
                : 'gray'
            }
          >
            {t(
              path.origin === 'default' ? 'graduationPaths.origin.default' : 'graduationPaths.origin.custom',
            )}
          </Badge>
          {path.isModified && (
            <Badge styles={FULL_BADGE} variant="outline">
              {t('graduationPaths.origin.modified')}
            </Badge>
          )}
        </Group>
      </Table.Td>
      {(onEdit || onDelete) && (
        <Table.Td onClick={(event) => event.stopPropagation()}>
          <Group gap={4} wrap="nowrap">
            {onEdit && (
              <ActionIcon
                variant="subtle"
                aria-label={t('graduationPaths.detail.edit')}
                onClick={() => onEdit(path)}
              >
                <Icon name="edit" size={18} />
              </ActionIcon>
            )}
            {onDelete && (
              <ActionIcon
                variant="subtle"
                color="red"
                aria-label={t('graduationPaths.detail.delete')}
                onClick={() => onDelete(path)}
              >
                <Icon name="delete" size={18} />
              </ActionIcon>
            )}
          </Group>
        </Table.Td>
      )}
    </Table.Tr>
  );
}
