import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { GraduationHistory } from '@/components/graduations/GraduationHistory';

export const Route = createFileRoute('/graduation-history/$id')({
  component: GraduationHistoryScreen,
});

function GraduationHistoryScreen() {
  const { t } = useTranslation('profile');
  const close = useCloseModal();
  const { id } = Route.useParams();
  const userId = Number(id);
  return (
    <ModalFrame onClose={close} label={t('graduationHistory.pageTitle')}>
      {Number.isInteger(userId) && userId > 0 ? <GraduationHistory userId={userId} /> : null}
    </ModalFrame>
  );
}
