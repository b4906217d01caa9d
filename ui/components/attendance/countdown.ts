/** "m:ss" for the time left until `expiresAt`, "expired" once it is reached, "--:--" before it is known. */
export function countdownText(expiresAt: string | null | undefined, now: number): string | 'expired' {
  if (!expiresAt) return '--:--';
  const end = Date.parse(expiresAt);
  if (Number.isNaN(end)) return '--:--';
  const seconds = Math.ceil((end - now) / 1000);
  if (seconds <= 0) return 'expired';
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

/** The drawn code's side: the window's width less its margins, at most 400 px. */
export function qrSide(windowWidth: number): number {
  return Math.max(120, Math.min(windowWidth - 96, 400));
}
