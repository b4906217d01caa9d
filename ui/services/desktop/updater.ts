import { invoke, openChannel } from './bridge';

export type DownloadEvent =
  | { event: 'Started'; data: { contentLength?: number | null } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

export interface CheckOptions {
  headers?: [string, string][];
  timeout?: number;
  proxy?: string;
  target?: string;
  allowDowngrades?: boolean;
}

interface UpdateRecord {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
  rawJson: Record<string, unknown>;
}

/** A newer release published for this platform, held by the host until closed. */
export class Update {
  readonly rid: number;
  readonly currentVersion: string;
  readonly version: string;
  readonly date?: string;
  readonly body?: string;
  readonly rawJson: Record<string, unknown>;

  constructor(record: UpdateRecord) {
    this.rid = record.rid;
    this.currentVersion = record.currentVersion;
    this.version = record.version;
    this.date = record.date ?? undefined;
    this.body = record.body ?? undefined;
    this.rawJson = record.rawJson;
  }

  /** Downloads and verifies the installer; the host keeps the bytes for `install`. */
  async download(onEvent?: (event: DownloadEvent) => void): Promise<number> {
    return invoke<number>('plugin:updater|download', this.args(onEvent));
  }

  async install(bytesRid: number): Promise<void> {
    await invoke('plugin:updater|install', { updateRid: this.rid, bytesRid });
  }

  /** Downloads, verifies and installs; on Windows the application ends here. */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    await invoke('plugin:updater|download_and_install', this.args(onEvent));
  }

  async close(): Promise<void> {
    await invoke('plugin:resources|close', { rid: this.rid });
  }

  private args(onEvent?: (event: DownloadEvent) => void): Record<string, unknown> {
    const channel = onEvent ? openChannel<DownloadEvent>(onEvent) : null;
    return channel ? { rid: this.rid, onEvent: channel } : { rid: this.rid };
  }
}

/** The newer release, or null when the running version is current. */
export async function check(options?: CheckOptions): Promise<Update | null> {
  const record = await invoke<UpdateRecord | null>('plugin:updater|check', { ...options });
  return record ? new Update(record) : null;
}
