import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { BELT_COLORS } from '@/constants/belts';

/*
 * The belt table here and the grade ladders the service seeds are one source told twice: the
 * screens draw belts from this table whenever the service's grades are not at hand, so a belt
 * whose colours or rank differ between the two would change colour as the cache fills. Both
 * dialects' seeds are read as they ship.
 */
const SEEDS = ['migrations/0002_grades.sql', 'migrations/postgresql/0002_grades.sql'];

interface SeededRung {
  sportId: number;
  code: string;
  stripes: number;
  sortOrder: number;
  primary: string;
  secondary: string | null;
}

const ROW =
  /\(\s*(\d+),\s*'([^']+)',\s*'(?:[^']|'')*',\s*'(?:[^']|'')*',\s*(\d+),\s*(\d+),\s*'([^']+)',\s*(NULL|'[^']*'),\s*[01],\s*[01]\s*\)/g;

function seededRungs(relative: string): SeededRung[] {
  // The unit tests run from ui/.
  const path = resolve(process.cwd(), '../service/src/grades', relative);
  const sql = readFileSync(path, 'utf8');
  return [...sql.matchAll(ROW)].map((m) => ({
    sportId: Number(m[1]),
    code: m[2]!,
    stripes: Number(m[3]),
    sortOrder: Number(m[4]),
    primary: m[5]!,
    secondary: m[6] === 'NULL' ? null : m[6]!.slice(1, -1),
  }));
}

describe.each(SEEDS)('the service seed %s and the belt table', (seed) => {
  const rungs = seededRungs(seed);

  it('seeds ladders at all', () => {
    expect(new Set(rungs.map((r) => r.sportId)).size).toBeGreaterThan(1);
    expect(rungs.length).toBeGreaterThan(50);
  });

  it('draws every seeded belt in the table’s colours', () => {
    const table = new Map(BELT_COLORS.map((b) => [b.code, [b.primary, b.secondary ?? null]]));
    const mismatches = rungs
      .filter((r) => JSON.stringify(table.get(r.code)) !== JSON.stringify([r.primary, r.secondary]))
      .map(
        (r) =>
          `sport ${r.sportId} ${r.code}: ${r.primary}/${r.secondary} vs ${JSON.stringify(table.get(r.code))}`,
      );
    expect(mismatches).toEqual([]);
  });

  it('ranks every sport’s belts in the table’s order', () => {
    const rank = new Map(BELT_COLORS.map((b, i) => [b.code, i]));
    for (const sportId of new Set(rungs.map((r) => r.sportId))) {
      const plain = rungs
        .filter((r) => r.sportId === sportId && r.stripes === 0)
        .sort((a, b) => a.sortOrder - b.sortOrder)
        .map((r) => r.code);
      const inTableOrder = [...plain].sort((a, b) => rank.get(a)! - rank.get(b)!);
      expect(plain, `sport ${sportId}`).toEqual(inTableOrder);
    }
  });
});
