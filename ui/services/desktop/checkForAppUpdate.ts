import { isDesktopHost } from '@/utils/platform';

// Fixed French texts, whatever the interface language.
const PROMPT_TITLE = 'Mise à jour disponible';
const promptMessage = (version: string, notes?: string) =>
  `Une nouvelle version (${version}) est disponible.\n\n${notes ?? ''}`;

/**
 * Once per start inside the desktop host: offers a newer published version and, on consent,
 * installs it and starts it. Every failure is swallowed: the current version keeps running and
 * the next start tries again.
 */
export async function checkForAppUpdate(): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    const [{ check }, { ask }, { relaunch }] = await Promise.all([
      import('./updater'),
      import('./dialog'),
      import('./process'),
    ]);
    const update = await check();
    if (!update) return;
    const accepted = await ask(promptMessage(update.version, update.body), {
      title: PROMPT_TITLE,
      kind: 'info',
    });
    if (!accepted) return;
    await update.downloadAndInstall();
    await relaunch();
  } catch {
    // Silent by design: an update problem never interrupts the user.
  }
}
