import { createFileRoute, useNavigate } from '@tanstack/react-router';
import { useEffect, useRef } from 'react';
import { JoinAcademyForm } from '@/components/academies/JoinAcademyForm';
import { useScreenSearchParams } from '@/components/navigation/modalLocation';
import { storePendingDeepLink } from '@/hooks/auth/pendingDeepLink';
import { useIsAuthenticated, useIsInitializing } from '@/stores/authStore';
import { joinAcademyPath } from '@/utils/inviteLink';

interface JoinAcademySearch {
  code?: string;
}

export const Route = createFileRoute('/join-academy')({
  staticData: { modal: true },
  validateSearch: (search: Record<string, unknown>): JoinAcademySearch => {
    const code = search.code;
    return typeof code === 'string' || typeof code === 'number' ? { code: String(code) } : {};
  },
  component: JoinAcademyScreen,
});

function JoinAcademyScreen() {
  // Read as typed: the router's own parsing would turn a code such as "1E10" into a number.
  const linkCode = useScreenSearchParams().get('code') ?? undefined;
  const initializing = useIsInitializing();
  const signedIn = useIsAuthenticated();
  const navigate = useNavigate();
  // Once only: while the sign-up screen comes in, this one still sees the new address.
  const sentAway = useRef(false);

  useEffect(() => {
    if (initializing || signedIn || sentAway.current) return;
    sentAway.current = true;
    // A visitor with an invitation link creates his account first, then comes back here.
    void storePendingDeepLink(joinAcademyPath(linkCode)).then(() =>
      navigate({ to: '/signup', replace: true }),
    );
  }, [initializing, signedIn, linkCode, navigate]);

  if (initializing || !signedIn) return null;
  return <JoinAcademyForm initialCode={linkCode ?? ''} />;
}
