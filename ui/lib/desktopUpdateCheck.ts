import { checkForAppUpdate } from '@/services/desktop/checkForAppUpdate';

let checked = false;

/** Asks the desktop host once per start whether a newer version exists; failures stay inside the check. */
export function runDesktopUpdateCheck(): void {
  if (checked) return;
  checked = true;
  checkForAppUpdate().catch((error: unknown) => console.warn('[Update] Update check failed', error));
}
