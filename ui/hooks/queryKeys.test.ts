import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, expect, it } from 'vitest';

/**
 * Every query and every invalidation names its key through a feature's factory
 * (`hooks/<feature>/keys.ts`), and every invalidated prefix is one some query registers: an
 * invalidation of a key nobody reads leaves the screen it meant to refresh stale.
 */
type Factory = Record<string, (...args: unknown[]) => readonly unknown[]>;
const factoryModules = import.meta.glob<Record<string, Factory>>('./*/keys.ts', { eager: true });
const FACTORIES: Record<string, Factory> = Object.assign({}, ...Object.values(factoryModules));

const uiRoot = join(__dirname, '..');
const SKIPPED = new Set(['node_modules', 'dist', 'e2e', 'tools']);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return SKIPPED.has(name) ? [] : sourceFiles(path);
    return /\.tsx?$/.test(name) && !/\.test\.tsx?$|\.gen\.ts$/.test(name) ? [path] : [];
  });
}

/** Stands for any argument: a key built from it matches whatever the caller passes there. */
const ANY = Symbol('any');

function keyOf(factory: string, member: string): readonly unknown[] {
  const build = FACTORIES[factory]?.[member];
  if (typeof build !== 'function') throw new Error(`${factory}.${member} is not a key factory`);
  return build(...Array.from({ length: build.length }, () => ANY));
}

const startsWith = (key: readonly unknown[], prefix: readonly unknown[]) =>
  prefix.length <= key.length &&
  prefix.every((part, index) => part === ANY || key[index] === ANY || part === key[index]);

const INVALIDATION =
  /\.(invalidateQueries|refetchQueries|removeQueries|resetQueries|cancelQueries)\(\s*\{\s*queryKey:\s*([\w.]+)\(/g;
const KEY_USE = /queryKey:\s*(\w+)\.(\w+)\(/g;
const LITERAL_KEY = /queryKey:\s*\[|(setQueryData|getQueryData|fetchQuery|useSeedFromStore)\(\s*\[/g;

interface Finding {
  registered: { key: readonly unknown[]; where: string }[];
  invalidated: { name: string; key: readonly unknown[]; where: string }[];
  literal: string[];
}

function scan(sources: { path: string; text: string }[]): Finding {
  const finding: Finding = { registered: [], invalidated: [], literal: [] };
  for (const { path, text } of sources) {
    const invalidationStarts = new Set<number>();
    for (const match of text.matchAll(INVALIDATION)) {
      const [factory, member] = match[2].split('.');
      const start = match.index + match[0].indexOf('queryKey');
      invalidationStarts.add(start);
      finding.invalidated.push({ name: match[2], key: keyOf(factory, member ?? ''), where: path });
    }
    for (const match of text.matchAll(KEY_USE)) {
      if (invalidationStarts.has(match.index)) continue;
      finding.registered.push({ key: keyOf(match[1], match[2]), where: path });
    }
    if (!path.endsWith('keys.ts'))
      for (const match of text.matchAll(LITERAL_KEY)) finding.literal.push(`${path}: ${match[0]}`);
  }
  return finding;
}

const unmatched = (finding: Finding) =>
  finding.invalidated
    .filter(({ key }) => !finding.registered.some((query) => startsWith(query.key, key)))
    .map(({ name, where }) => `${where}: ${name}`);

describe('query keys', () => {
  const sources = sourceFiles(uiRoot).map((path) => ({
    path: relative(uiRoot, path),
    text: readFileSync(path, 'utf8'),
  }));
  const finding = scan(sources);

  it('are built by the feature factories, never written out', () => {
    expect(finding.registered.length).toBeGreaterThan(0);
    expect(finding.literal).toEqual([]);
  });

  it('invalidate only prefixes that some query registers', () => {
    expect(finding.invalidated.length).toBeGreaterThan(0);
    expect(unmatched(finding)).toEqual([]);
  });

  it('catches an invalidation that no query reads, and a key written out', () => {
    const fixture = scan([
      { path: 'a.ts', text: 'useQuery({ queryKey: academyKeys.detail(id), queryFn })' },
      {
        path: 'b.ts',
        text: [
          'queryClient.invalidateQueries({ queryKey: academyKeys.all() });',
          'queryClient.invalidateQueries({ queryKey: memberKeys.all() });',
          "queryClient.setQueryData(['academies', 3], academy);",
        ].join('\n'),
      },
    ]);
    expect(unmatched(fixture)).toEqual(['b.ts: memberKeys.all']);
    expect(fixture.literal).toEqual(['b.ts: setQueryData([']);
  });
});
