import { Center, Loader, Text } from '@mantine/core';
import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { AttendanceStats } from '@/components/attendance/AttendanceStats';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useMember } from '@/hooks/members/useMember';
import { useActiveAcademyId, useUser } from '@/stores/profileStore';

export const Route = createFileRoute('/attendance-stats/$userId')({
  component: AttendanceStatsScreen,
});

function AttendanceStatsScreen() {
  const { t } = useTranslation('stats');
  const close = useCloseModal();
  const { userId: raw } = Route.useParams();
  const userId = Number(raw) > 0 && Number.isInteger(Number(raw)) ? Number(raw) : null;
  const academyId = useActiveAcademyId();
  const me = useUser();
  const own = userId !== null && me?.id === userId;
  const member = useMember(own ? null : userId);
  const person = own ? me : member.data;
  const name = [person?.firstName, person?.lastName].filter(Boolean).join(' ').trim();
  const title = own
    ? t('attendance.myStats')
    : t('attendance.userStats', { userName: name || t('attendance.userFallback') });

  let content;
  if (userId === null || (!own && member.isError))
    content = <Text c="red">{t('attendance.userNotFound')}</Text>;
  else if (!own && member.isPending)
    content = (
      <Center p="xl">
        <Loader />
      </Center>
    );
  else content = <AttendanceStats userId={userId} academyId={academyId} />;

  return (
    <ModalFrame onClose={close} label={title}>
      <Text fw={700} size="xl" mb="md">
        {title}
      </Text>
      {content}
    </ModalFrame>
  );
}
