/** The element the page shell draws an early screen into, above the application's root. */
export const PREPAINT_ELEMENT_ID = 'prepaint';

/** The style element holding the theme's variables while the early screen shows. */
export const PREPAINT_THEME_ID = 'prepaint-theme';

/** Set on the early form when it was submitted before the application could act on it. */
export const SUBMITTED_ATTRIBUTE = 'data-submitted';

/** The early screens the page shell can draw, by the address they answer. */
export const PREPAINT_SCREENS = { '/login': 'login' } as const;
export type PrepaintScreen = (typeof PREPAINT_SCREENS)[keyof typeof PREPAINT_SCREENS];

/** The page shell's element holding the early screens' markup (JSON). */
export const PREPAINT_DATA_ID = 'prepaint-data';

/** Marks a slot of an early screen's markup that each language fills with its own text. */
export const PREPAINT_SLOT = '\uE000';
