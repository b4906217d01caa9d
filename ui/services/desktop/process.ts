import { invoke } from './bridge';

/** Starts the application over; the page goes away with the old process. */
export async function relaunch(): Promise<void> {
  await invoke('plugin:process|restart');
}

/** Ends the application (the main window's grant refuses it). */
export async function exit(code = 0): Promise<void> {
  await invoke('plugin:process|exit', { code });
}
