import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { LegalText } from '@/components/auth/LegalText';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';

export const Route = createFileRoute('/(auth)/privacy-policy')({
  staticData: { modal: true },
  component: PrivacyPolicyScreen,
});

function PrivacyPolicyScreen() {
  const { t } = useTranslation('auth');
  const close = useCloseModal('/login');
  return (
    <ModalFrame onClose={close} label={t('privacyPolicy.title')}>
      <LegalText document="privacyPolicy" />
    </ModalFrame>
  );
}
