import { afterEach, describe, expect, it } from 'vitest';
import { wheelTarget } from '@/components/navigation/wheelRouting';

/** jsdom has no layout: give an element the sizes a browser would compute. */
function scrollable(
  element: HTMLElement,
  { height, content, top = 0 }: { height: number; content: number; top?: number },
) {
  element.style.overflowY = 'auto';
  Object.defineProperty(element, 'clientHeight', { value: height, configurable: true });
  Object.defineProperty(element, 'scrollHeight', { value: content, configurable: true });
  element.scrollTop = top;
  return element;
}

function build() {
  document.body.innerHTML = `
    <main id="root">
      <div id="margin"></div>
      <section id="outer"><div id="list"><p id="row">row</p></div></section>
    </main>`;
  const get = (id: string) => document.getElementById(id) as HTMLElement;
  return {
    root: get('root'),
    margin: get('margin'),
    outer: get('outer'),
    list: get('list'),
    row: get('row'),
  };
}

afterEach(() => {
  document.body.innerHTML = '';
});

describe('wheel routing', () => {
  it('leaves the wheel to the browser when the pointer is over something that can scroll that way', () => {
    const { root, list, row } = build();
    scrollable(list, { height: 100, content: 500 });
    expect(wheelTarget(row, root, 40)).toBeNull();
  });

  it('scrolls the innermost scrollable element when the pointer is over a blank margin', () => {
    const { root, margin, outer, list } = build();
    scrollable(outer, { height: 300, content: 900 });
    scrollable(list, { height: 100, content: 500 });
    expect(wheelTarget(margin, root, 40)).toBe(list);
  });

  it.each([
    { direction: 'down', delta: 40, top: 400, expected: 'outer' },
    { direction: 'up', delta: -40, top: 0, expected: 'outer' },
  ])('skips an element already at its end when scrolling $direction', ({ delta, top, expected }) => {
    const elements = build();
    scrollable(elements.outer, { height: 300, content: 900, top: 200 });
    scrollable(elements.list, { height: 100, content: 500, top });
    expect(wheelTarget(elements.margin, elements.root, delta)).toBe(elements[expected as 'outer']);
  });

  it('finds nothing when nothing can scroll', () => {
    const { root, margin } = build();
    expect(wheelTarget(margin, root, 40)).toBeNull();
  });
});
