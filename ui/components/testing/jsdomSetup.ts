/**
 * Runs before every unit test file: gives jsdom the browser pieces Mantine relies on and jsdom
 * lacks. Files that run in the node environment have no window and are left alone.
 */
if (typeof window !== 'undefined') {
  // jsdom has no media queries; Mantine's colour scheme reads them.
  window.matchMedia ??= ((query: string) => ({
    matches: false,
    media: query,
    onchange: null,
    addListener: () => undefined,
    removeListener: () => undefined,
    addEventListener: () => undefined,
    removeEventListener: () => undefined,
    dispatchEvent: () => false,
  })) as typeof window.matchMedia;
  // Scroll areas measure themselves; jsdom has nothing to measure.
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
}
