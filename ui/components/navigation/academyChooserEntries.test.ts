import { describe, expect, it } from 'vitest';
import {
  SIDEBAR_CHOOSER_TEXTS,
  academyInitials,
  chooserEntries,
  chooserLabel,
  type ChooserEntry,
} from '@/components/navigation/academyChooserEntries';

const entry = (id: number, name: string, role: string | null): ChooserEntry => ({
  academy: { id, name },
  role,
});
const labels = SIDEBAR_CHOOSER_TEXTS.roles;
const allLabels = (entries: ChooserEntry[]) => entries.map((e) => chooserLabel(e, entries, labels));

describe('academy chooser labels', () => {
  it.each([
    [
      'owner here, student there',
      [entry(3, 'Alpha', 'Owner'), entry(7, 'Beta', 'student')],
      ['Alpha • Propriétaire', 'Beta'],
    ],
    ['student everywhere', [entry(3, 'Alpha', 'student'), entry(7, 'Beta', 'STUDENT')], ['Alpha', 'Beta']],
    ['owner everywhere', [entry(3, 'Alpha', 'owner'), entry(7, 'Beta', 'owner')], ['Alpha', 'Beta']],
    [
      'professor and student',
      [entry(3, 'Alpha', 'professor'), entry(7, 'Beta', 'student')],
      ['Alpha • Professeur', 'Beta'],
    ],
  ])('%s', (_name, entries, expected) => {
    expect(allLabels(entries)).toEqual(expected);
  });

  it('keeps the current academy from the cache when its fetch failed, and does not repeat it', () => {
    const fetched = [entry(3, 'Alpha', 'student')];
    expect(chooserEntries(fetched, { id: 7, name: 'Beta' }, 'owner').map((e) => e.academy.id)).toEqual([
      3, 7,
    ]);
    expect(chooserEntries(fetched, { id: 3, name: 'Alpha' }, 'student')).toHaveLength(1);
  });

  it.each([
    ['Gracie Barra Paris', 'GB'],
    ['  dojo ', 'D'],
  ])('initials of "%s" are %s', (name, initials) => {
    expect(academyInitials(name)).toBe(initials);
  });
});
