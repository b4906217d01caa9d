import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

/**
 * The newest link e-mailed to `to` whose address contains `marker`, as a path with its query
 * (the test opens it on its own service). Waits up to 5 s: the service writes mail on a worker.
 */
export async function outboxLink(dataDir: string, to: string, marker: string): Promise<string> {
  const dir = path.join(dataDir, 'outbox');
  const deadline = Date.now() + 5000;
  for (;;) {
    const links: string[] = [];
    let files: string[] = [];
    try {
      files = readdirSync(dir)
        .filter((name) => name.endsWith('.eml'))
        .sort();
    } catch {
      // not created yet
    }
    for (const file of files) {
      // Quoted-printable soft breaks would cut long links.
      const text = readFileSync(path.join(dir, file), 'utf8').replace(/=\r?\n/g, '');
      if (!new RegExp(`^To: .*${to.replace(/[.+]/g, '\\$&')}`, 'mi').test(text)) continue;
      for (const match of text.matchAll(/https?:\/\/[^\s"<>]+/g)) {
        if (match[0].includes(marker)) links.push(match[0].replace(/=3D/g, '='));
      }
    }
    if (links.length) {
      const url = new URL(links[links.length - 1]!);
      return url.pathname + url.search;
    }
    if (Date.now() > deadline) throw new Error(`no ${marker} link was e-mailed to ${to}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}
