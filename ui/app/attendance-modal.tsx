import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { AttendanceSheet } from '@/components/attendance/AttendanceSheet';
import { readPositiveId } from '@/components/attendance/searchParams';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { useActiveAcademyId } from '@/stores/profileStore';

interface AttendanceSearch {
  classId?: number;
  academyId?: number;
}

const readSearch = (search: Record<string, unknown>): AttendanceSearch => ({
  classId: readPositiveId(search.classId),
  academyId: readPositiveId(search.academyId),
});

export const Route = createFileRoute('/attendance-modal')({
  staticData: { modal: true },
  validateSearch: readSearch,
  component: AttendanceModalScreen,
});

function AttendanceModalScreen() {
  const { t } = useTranslation('classes');
  const { classId, academyId } = useModalSearch(readSearch);
  const currentAcademy = useActiveAcademyId();
  const close = useCloseModal();
  return (
    <ModalFrame onClose={close} label={t('attendanceModal.title')}>
      <AttendanceSheet classId={classId ?? null} academyId={academyId ?? currentAcademy} onClose={close} />
    </ModalFrame>
  );
}
