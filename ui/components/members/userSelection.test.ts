import { describe, expect, it } from 'vitest';
import { readSelection, selectionParams } from './userSelection';

const vera = { id: 7, firstName: 'Vera', lastName: 'Tanaka' };
const jo = { id: 12, firstName: 'Jo, Jr.', lastName: '' };

describe('the member picker hands its choice back through the query', () => {
  it.each([
    { name: 'one member', chosen: [vera], multiple: false, back: [{ id: 7, name: 'Vera Tanaka' }] },
    {
      name: 'several, in the order chosen, a comma in a name included',
      chosen: [jo, vera],
      multiple: true,
      back: [
        { id: 12, name: 'Jo, Jr.' },
        { id: 7, name: 'Vera Tanaka' },
      ],
    },
    { name: 'nobody, several allowed', chosen: [], multiple: true, back: [] },
  ])('$name', ({ chosen, multiple, back }) => {
    // The router hands the opener its query back with numbers and JSON parsed as it likes.
    const params = selectionParams(chosen, multiple);
    expect(readSelection(params)).toEqual(back);
    expect(readSelection(JSON.parse(JSON.stringify(params)) as Record<string, unknown>)).toEqual(back);
  });

  it.each([
    { name: 'no choice', search: {}, back: [] },
    { name: 'an id that is not one', search: { selectedUserId: 'abc' }, back: [] },
    { name: 'a negative id', search: { selectedUserId: -3, selectedUserName: 'X' }, back: [] },
    {
      name: 'unreadable names keep the ids',
      search: { selectedUserIds: '4,x,9', selectedUserNames: '{not json' },
      back: [
        { id: 4, name: '' },
        { id: 9, name: '' },
      ],
    },
  ])('reads $name from a hand-written address', ({ search, back }) => {
    expect(readSelection(search)).toEqual(back);
  });
});
