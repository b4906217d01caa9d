import { useState } from 'react';
import { useCreateDraftAcademy } from '@/hooks/academies/useCreateDraftAcademy';
import { useAuth } from '@/hooks/auth/useAuth';
import { analytics } from '@/lib/analytics';
import type { DraftAcademyData } from '@/services/academiesApi';

/**
 * Sends what the academy request form filled in. Once the request is filed the user's profile is
 * read again, so that his new membership waiting for approval is known, and `onFiled` goes on. A
 * refusal is kept in `failure` for the form to show, and handed to `onRefused` for screens that
 * say it in an alert: its own message, else `fallbackFailure`.
 */
export function useSubmitDraftAcademy({
  fallbackFailure,
  onFiled,
  onRefused,
}: {
  fallbackFailure: string;
  onFiled(): void;
  onRefused?(message: string): void;
}) {
  const { refreshUserProfile } = useAuth();
  const create = useCreateDraftAcademy();
  const [failure, setFailure] = useState<string | null>(null);

  const submit = async (body: DraftAcademyData) => {
    setFailure(null);
    try {
      const academy = await create.mutateAsync(body);
      analytics.track('academy_created', {
        academy_id: academy.id,
        academy_name: body.name,
        size: body.size,
      });
    } catch (error) {
      const message = (error instanceof Error && error.message) || fallbackFailure;
      setFailure(message);
      onRefused?.(message);
      return;
    }
    // The request is filed: a failed refresh only delays the new membership until the next start.
    await refreshUserProfile().catch((error: unknown) =>
      console.warn('[Academy] Profile refresh after the creation request failed', error),
    );
    onFiled();
  };

  return { submit: (body: DraftAcademyData) => void submit(body), busy: create.isPending, failure };
}
