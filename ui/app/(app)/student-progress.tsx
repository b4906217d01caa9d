import {
  Alert,
  Avatar,
  Box,
  Card,
  Center,
  Group,
  Loader,
  Stack,
  Text,
  Title,
  UnstyledButton,
} from '@mantine/core';
import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { CriterionProgress } from '@/components/graduationPaths/CriterionProgress';
import { BeltDot } from '@/components/graduations/BeltDot';
import { isQualified } from '@/hooks/graduationPaths/progressFigures';
import { useStudentProgress } from '@/hooks/graduationPaths/useGraduationPaths';
import { useResponsiveLayout } from '@/hooks/navigation/useResponsiveLayout';
import { useActiveAcademy, useActiveAcademyId } from '@/stores/profileStore';
import { getDateLocale } from '@/utils/dateLocale';
import { format, parseISO } from 'date-fns';

interface StudentProgressSearch {
  pathId?: number;
  userId?: number;
  firstName?: string;
  lastName?: string;
  photo?: string;
  belt?: string;
}

const text = (value: unknown) => (typeof value === 'string' && value ? value : undefined);

export const Route = createFileRoute('/(app)/student-progress')({
  staticData: { title: 'studentProgress' },
  validateSearch: (search: Record<string, unknown>): StudentProgressSearch => {
    const out: StudentProgressSearch = {};
    if (Number(search.pathId) > 0) out.pathId = Number(search.pathId);
    if (Number(search.userId) > 0) out.userId = Number(search.userId);
    for (const key of ['firstName', 'lastName', 'photo', 'belt'] as const) {
      const value = text(search[key]);
      if (value) out[key] = value;
    }
    return out;
  },
  component: StudentProgressScreen,
});

/** One student against one path: every criterion with its bar, and whether he qualifies. */
function StudentProgressScreen() {
  const { t } = useTranslation(['owner', 'profile']);
  const navigate = useNavigate();
  const { contentMaxWidth } = useResponsiveLayout();
  const search = Route.useSearch();
  const academyId = useActiveAcademyId();
  const academy = useActiveAcademy();
  const progress = useStudentProgress(academyId, search.pathId ?? null, search.userId ?? null);
  const items = progress.data?.items ?? [];
  const name = [search.firstName, search.lastName].filter(Boolean).join(' ');

  return (
    <Box mx="auto" w="100%" maw={contentMaxWidth} p="md" data-testid="student-progress-screen">
      <Stack gap="md">
        <Title order={2}>{t('graduationPaths.progress')}</Title>
        {search.userId && (
          <UnstyledButton
            onClick={() => void navigate({ to: '/profile/$id', params: { id: String(search.userId) } })}
          >
            <Card withBorder radius="md">
              <Group>
                <Avatar src={search.photo} radius="xl" size="lg" />
                <Stack gap={2}>
                  <Text fw={700}>{name}</Text>
                  {search.belt && <BeltDot code={search.belt} size={16} />}
                </Stack>
              </Group>
            </Card>
          </UnstyledButton>
        )}
        {progress.isPending && search.pathId && search.userId ? (
          <Center py="xl">
            <Loader />
          </Center>
        ) : progress.isError || !progress.data ? (
          <Text c="red">{t('graduationPaths.errors.loadFailed')}</Text>
        ) : (
          <>
            {isQualified(items) && (
              <Alert
                color="teal"
                title={t('graduationPaths.qualified')}
                data-testid="student-progress-qualified"
              />
            )}
            {progress.data.memberSince && (
              <Text c="dimmed" data-testid="student-progress-member-since">
                {t('profile:userProfile.academy.memberOfAcademySince', {
                  academy: academy?.name ?? '',
                  date: format(parseISO(progress.data.memberSince), 'd MMM yyyy', {
                    locale: getDateLocale(),
                  }),
                })}
              </Text>
            )}
            {items.length === 0 && <Text c="dimmed">{t('graduationPaths.detail.noCriteria')}</Text>}
            <Card withBorder radius="md">
              <Stack gap="md">
                {items.map((item) => (
                  <CriterionProgress key={item.type} item={item} />
                ))}
              </Stack>
            </Card>
          </>
        )}
      </Stack>
    </Box>
  );
}
