import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { GraduationForm } from '@/components/graduations/GraduationForm';

interface GraduationFormSearch {
  mode?: 'signup';
  userId?: number;
  birthday?: string;
}

export const Route = createFileRoute('/graduation-form')({
  validateSearch: (search: Record<string, unknown>): GraduationFormSearch => ({
    ...(search.mode === 'signup' ? { mode: 'signup' as const } : {}),
    ...(Number.isInteger(Number(search.userId)) && search.userId != null
      ? { userId: Number(search.userId) }
      : {}),
    ...(typeof search.birthday === 'string' && search.birthday ? { birthday: search.birthday } : {}),
  }),
  component: GraduationFormScreen,
});

function GraduationFormScreen() {
  const { t } = useTranslation('profile');
  const { mode, userId, birthday } = Route.useSearch();
  const close = useCloseModal(mode === 'signup' ? '/signup' : '/');
  return (
    <ModalFrame onClose={close} label={t('graduationHistory.form.title')}>
      <GraduationForm mode={mode ?? 'create'} userId={userId} birthday={birthday} onDone={close} />
    </ModalFrame>
  );
}
