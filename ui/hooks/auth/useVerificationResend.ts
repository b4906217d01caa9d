import { useCallback, useEffect, useState } from 'react';
import { authApi } from '@/services/authApi';
import {
  afterSend,
  cooldownLeft,
  counterFor,
  EMAIL_VERIFICATION_STORAGE_KEY,
  limitReached,
  parseCounters,
  type VerificationCounter,
} from '@/utils/emailVerificationLimits';
import { platformStorage } from '@/utils/platformStorage';

async function loadAll() {
  try {
    return parseCounters(await platformStorage.getItem(EMAIL_VERIFICATION_STORAGE_KEY));
  } catch (error) {
    console.warn('Failed to load all verification data:', error);
    return {};
  }
}

async function saveOne(email: string, counter: VerificationCounter): Promise<void> {
  try {
    const all = await loadAll();
    await platformStorage.setItem(
      EMAIL_VERIFICATION_STORAGE_KEY,
      JSON.stringify({ ...all, [email]: counter }),
    );
  } catch (error) {
    console.warn('Failed to save all verification data:', error);
  }
}

/**
 * The "Resend" button of the verification reminders: its counter for the address, the
 * running cool-down (ticking every second) and the send itself. Callers show the outcome.
 */
export function useVerificationResend(email: string | null | undefined) {
  const [counter, setCounter] = useState<VerificationCounter | null>(null);
  const [now, setNow] = useState(() => Date.now());
  const [isSending, setIsSending] = useState(false);

  useEffect(() => {
    let live = true;
    if (!email) return;
    void loadAll().then((all) => {
      if (!live) return;
      const current = counterFor(all, email, Date.now());
      if (all[email] && current !== all[email]) void saveOne(email, current);
      setCounter(current);
    });
    return () => {
      live = false;
    };
  }, [email]);

  const remainingMs = counter ? cooldownLeft(counter, now) : 0;
  useEffect(() => {
    if (remainingMs <= 0) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [remainingMs]);

  const isLoading = Boolean(email) && counter === null;
  const atLimit = counter ? limitReached(counter) : false;

  const send = useCallback(async () => {
    if (!email || !counter) return;
    setIsSending(true);
    try {
      await authApi.sendVerificationEmail(email);
      const sentAt = Date.now();
      const next = afterSend(counter, sentAt);
      setCounter(next);
      setNow(sentAt);
      await saveOne(email, next);
    } finally {
      setIsSending(false);
    }
  }, [email, counter]);

  return {
    isLoading,
    isSending,
    remainingMs,
    limitReached: atLimit,
    canSend: !isLoading && !isSending && !atLimit && remainingMs <= 0,
    send,
  };
}
