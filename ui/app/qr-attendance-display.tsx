import { createFileRoute } from '@tanstack/react-router';
import { useCallback, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { QRAttendanceDisplay } from '@/components/attendance/QRAttendanceDisplay';
import { readPositiveId, readText } from '@/components/attendance/searchParams';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useModalSearch } from '@/components/classes/useModalSearch';
import { Text } from '@mantine/core';

interface QRDisplaySearch {
  classId?: number;
  classTitle?: string;
}

const readSearch = (search: Record<string, unknown>): QRDisplaySearch => ({
  classId: readPositiveId(search.classId),
  classTitle: readText(search.classTitle),
});

export const Route = createFileRoute('/qr-attendance-display')({
  staticData: { modal: true },
  validateSearch: readSearch,
  component: QRDisplayScreen,
});

function QRDisplayScreen() {
  const { t } = useTranslation('classes');
  const { classId, classTitle } = useModalSearch(readSearch);
  const close = useCloseModal();
  const guard = useRef<((leave: () => void) => void) | null>(null);
  const registerLeaveGuard = useCallback((next: ((leave: () => void) => void) | null) => {
    guard.current = next;
  }, []);
  const leave = () => (guard.current ? guard.current(close) : close());
  const title = classTitle || t('qrAttendance.display.defaultClassTitle');

  return (
    <ModalFrame onClose={leave} label={title}>
      <Text fw={700} size="xl" ta="center" mb="md">
        {title}
      </Text>
      {classId ? (
        <QRAttendanceDisplay classId={classId} registerLeaveGuard={registerLeaveGuard} />
      ) : (
        <Text c="red" ta="center">
          {t('attendanceModal.errors.loadFailed')}
        </Text>
      )}
    </ModalFrame>
  );
}
