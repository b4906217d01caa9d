function canScroll(element: Element, deltaY: number): boolean {
  if (!(element instanceof HTMLElement)) return false;
  const { overflowY } = getComputedStyle(element);
  if (overflowY !== 'auto' && overflowY !== 'scroll') return false;
  if (element.scrollHeight <= element.clientHeight) return false;
  if (deltaY > 0) return element.scrollTop + element.clientHeight < element.scrollHeight - 1;
  return element.scrollTop > 0;
}

function depth(element: Element, root: Element): number {
  let level = 0;
  for (let node: Element | null = element; node && node !== root; node = node.parentElement) level += 1;
  return level;
}

/**
 * The element a wheel movement should scroll: the pointer's own scrolling ancestor when it can
 * still move that way (the browser handles it), else the innermost scrollable element of the
 * content that can — so the page scrolls even with the pointer over a blank margin.
 */
export function wheelTarget(target: Element, root: Element, deltaY: number): HTMLElement | null {
  for (let node: Element | null = target; node && node !== root.parentElement; node = node.parentElement) {
    if (canScroll(node, deltaY)) return null;
  }
  let best: HTMLElement | null = null;
  let bestDepth = -1;
  for (const element of root.querySelectorAll('*')) {
    if (!canScroll(element, deltaY)) continue;
    const level = depth(element, root);
    if (level > bestDepth) {
      best = element as HTMLElement;
      bestDepth = level;
    }
  }
  return best;
}
