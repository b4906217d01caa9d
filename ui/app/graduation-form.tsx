import { createFileRoute } from '@tanstack/react-router';
import { useTranslation } from 'react-i18next';
import { ModalFrame } from '@/components/auth/ModalFrame';
import { useCloseModal } from '@/components/auth/useCloseModal';
import { GraduationForm, type GraduationDraft } from '@/components/graduations/GraduationForm';

interface GraduationFormSearch {
  mode?: 'signup';
  userId?: number;
  birthday?: string;
  graduationId?: number;
  sportId?: number;
  beltColor?: string;
  stripes?: number;
  dateAwarded?: string;
  awardedBy?: string;
  notes?: string;
}

const positive = (value: unknown) =>
  value != null && Number.isInteger(Number(value)) && Number(value) > 0 ? Number(value) : undefined;
const text = (value: unknown) => (typeof value === 'string' && value ? value : undefined);

/** The entry to edit, when the search carries a whole one; otherwise the form adds. */
function draftOf(search: GraduationFormSearch): GraduationDraft | undefined {
  const { graduationId, sportId, beltColor, dateAwarded } = search;
  if (!graduationId || !sportId || !beltColor || !dateAwarded) return undefined;
  return {
    graduationId,
    sportId,
    beltColor,
    stripes: search.stripes ?? 0,
    dateAwarded,
    awardedBy: search.awardedBy,
    notes: search.notes,
  };
}

export const Route = createFileRoute('/graduation-form')({
  validateSearch: (search: Record<string, unknown>): GraduationFormSearch => ({
    ...(search.mode === 'signup' ? { mode: 'signup' as const } : {}),
    ...(Number.isInteger(Number(search.userId)) && search.userId != null
      ? { userId: Number(search.userId) }
      : {}),
    ...(typeof search.birthday === 'string' && search.birthday ? { birthday: search.birthday } : {}),
    graduationId: positive(search.graduationId),
    sportId: positive(search.sportId),
    beltColor: text(search.beltColor),
    stripes: Number.isInteger(Number(search.stripes)) ? Math.max(0, Number(search.stripes)) : undefined,
    dateAwarded: text(search.dateAwarded)?.slice(0, 10),
    awardedBy: text(search.awardedBy),
    notes: text(search.notes),
  }),
  component: GraduationFormScreen,
});

function GraduationFormScreen() {
  const { t } = useTranslation('profile');
  const search = Route.useSearch();
  const { mode, userId, birthday } = search;
  const editing = mode === 'signup' ? undefined : draftOf(search);
  const close = useCloseModal(mode === 'signup' ? '/signup' : '/');
  return (
    <ModalFrame
      onClose={close}
      label={t(editing ? 'graduationHistory.form.titleEdit' : 'graduationHistory.form.title')}
    >
      <GraduationForm
        mode={mode ?? 'create'}
        userId={userId}
        birthday={birthday}
        editing={editing}
        onDone={close}
      />
    </ModalFrame>
  );
}
