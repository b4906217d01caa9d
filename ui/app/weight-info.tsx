import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { WeightInfoContent } from '@/components/weight/WeightInfoContent';

export const Route = createFileRoute('/weight-info')({
  component: WeightInfoScreen,
});

function WeightInfoScreen() {
  const { t } = useTranslation('common');
  const close = useCloseModal();
  return (
    <ModalFrame onClose={close} label={t('weightInfoModal.title')}>
      <WeightInfoContent />
    </ModalFrame>
  );
}
