/** The element the page shell draws an early screen into, above the application's root. */
export const PREPAINT_ELEMENT_ID = 'prepaint';

/** The style element holding the theme's variables while the early screen shows. */
export const PREPAINT_THEME_ID = 'prepaint-theme';

/** Set on the early form when it was submitted before the application could act on it. */
export const SUBMITTED_ATTRIBUTE = 'data-submitted';

/** What a click on an early screen may ask for, held until the application carries it out. */
export const PREPAINT_ACTIONS = ['create', 'join', 'login'] as const;
export type PrepaintAction = (typeof PREPAINT_ACTIONS)[number];

/** Marks what a click on the early screen asks for; the application carries it out. */
export const ACTION_ATTRIBUTE = 'data-prepaint-action';

/** Set on the early screen to the action clicked before the application could act on it. */
export const CHOSEN_ATTRIBUTE = 'data-chosen';

/** Set on the early screen to the address the application draws it at. */
export const PATH_ATTRIBUTE = 'data-path';

/** The early screens the page shell can draw, by the address the application draws them at. */
export const PREPAINT_SCREENS = { '/login': 'login', '/onboarding-signup': 'onboarding' } as const;
export type PrepaintScreen = (typeof PREPAINT_SCREENS)[keyof typeof PREPAINT_SCREENS];

/** The page shell's element holding the early screens' markup (JSON). */
export const PREPAINT_DATA_ID = 'prepaint-data';

/** Marks a slot of an early screen's markup that each language fills with its own text. */
export const PREPAINT_SLOT = '\uE000';
