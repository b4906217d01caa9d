import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ValidateAttendance } from '@/components/attendance/ValidateAttendance';
import { readText } from '@/components/attendance/searchParams';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';

export const Route = createFileRoute('/validate-attendance')({
  staticData: { modal: true },
  validateSearch: (search: Record<string, unknown>): { token?: string } => {
    const token = readText(search.token);
    return token ? { token } : {};
  },
  component: ValidateAttendanceScreen,
});

function ValidateAttendanceScreen() {
  const { t } = useTranslation('classes');
  // Read as typed: the router's own parsing could turn a token into a number.
  const token = useScreenSearchParams().get('token') ?? '';
  const close = useCloseModal();
  const navigate = useNavigate();
  return (
    <ModalFrame onClose={close} label={t('qrAttendance.validate.title')}>
      <ValidateAttendance
        token={token}
        onClose={close}
        onSignInNeeded={() => void navigate({ to: '/login', replace: true })}
      />
    </ModalFrame>
  );
}
