import { Badge, Card, Group, Stack, Text, UnstyledButton } from '@mantine/core';
import { useTranslation } from 'react-i18next';
import { BeltDot } from '@/components/graduations/BeltDot';
import type { GraduationPath } from '@/services/graduationPathsApi';
import { usePathLadder } from './gradeLookup';

/** A path in the list: its target belt, name, sport, how many students qualify and its origin. */
export function PathCard({ path, onOpen }: { path: GraduationPath; onOpen(): void }) {
  const { t } = useTranslation('owner');
  const { sport, gradeById } = usePathLadder(path.sportId);
  const target = gradeById(path.gradeId);
  return (
    <UnstyledButton onClick={onOpen} data-testid={`graduation-path-${path.id}`}>
      <Card withBorder radius="md" p="md">
        <Group wrap="nowrap" align="flex-start">
          {target && <BeltDot code={target.code} size={18} />}
          <Stack gap={4} style={{ flex: 1 }}>
            <Text fw={700}>{path.name}</Text>
            <Text size="sm" c="dimmed">
              {sport?.name ?? ''}
            </Text>
            <Group gap="xs">
              {target?.isChildGrade && !target.isAdultGrade && (
                <Badge variant="light">{t('graduationPaths.childGrade')}</Badge>
              )}
              <Badge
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
                  path.origin === 'default'
                    ? 'graduationPaths.origin.default'
                    : 'graduationPaths.origin.custom',
                )}
              </Badge>
              {path.isModified && <Badge variant="outline">{t('graduationPaths.origin.modified')}</Badge>}
              {!path.active && <Badge color="gray">{t('graduationPaths.inactive')}</Badge>}
            </Group>
            <Text size="sm" data-testid={`graduation-path-${path.id}-eligible`}>
              {t('graduationPaths.eligibleCount', {
                eligible: path.qualifiedStudentCount ?? 0,
                total: path.totalStudentCount ?? 0,
              })}
            </Text>
          </Stack>
        </Group>
      </Card>
    </UnstyledButton>
  );
}
