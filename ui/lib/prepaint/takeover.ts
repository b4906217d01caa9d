import {
  ACTION_ATTRIBUTE,
  CHOSEN_ATTRIBUTE,
  PATH_ATTRIBUTE,
  PREPAINT_ACTIONS,
  PREPAINT_ELEMENT_ID,
  PREPAINT_THEME_ID,
  SUBMITTED_ATTRIBUTE,
  type PrepaintAction,
} from '@/lib/prepaint/shared';

/** What the visitor did on the early sign-in form before the application took over. */
export interface PrepaintedSignIn {
  email: string;
  password: string;
  passwordVisible: boolean;
  /** The field that had the focus, and its selection where the field has one (not e-mail fields). */
  focus: { field: 'email' | 'password'; selection: [start: number, end: number] | null } | null;
  /** The form was submitted: the application carries the submission out. */
  submitted: boolean;
}

/** What the visitor did on the early onboarding screen before the application took over. */
export interface PrepaintedChoice {
  /** The choice clicked: the application carries it out. */
  chosen: PrepaintAction | null;
  /** The choice that had the focus. */
  focus: PrepaintAction | null;
}

// Read once per early screen and kept until it goes, so that a screen drawn twice (strict mode)
// reads the same thing both times, and nothing of it outlives the early screen.
let taken: { root: HTMLElement; read: unknown; value: unknown } | null = null;

function early(): HTMLElement | null {
  return typeof document === 'undefined' ? null : document.getElementById(PREPAINT_ELEMENT_ID);
}

function action(text: string | null | undefined): PrepaintAction | null {
  return (PREPAINT_ACTIONS as readonly (string | null | undefined)[]).includes(text)
    ? (text as PrepaintAction)
    : null;
}

/** Reads the early screen once; from then on its fields take no more input. */
function takeOnce<T>(read: (root: HTMLElement) => T): T | null {
  const root = early();
  if (!root) return null;
  if (taken?.root !== root || taken.read !== read) {
    taken = { root, read, value: read(root) };
    // What is read is what the application's screen starts from: the early fields take no more
    // input in the moment before they go (their values would be lost).
    root.querySelectorAll('input').forEach((input) => (input.readOnly = true));
  }
  return taken.value as T;
}

function readSignIn(root: HTMLElement): PrepaintedSignIn | null {
  const form = root.querySelector('form');
  const email = form?.querySelector<HTMLInputElement>('input[name="email"]');
  const password = form?.querySelector<HTMLInputElement>('input[name="password"]');
  if (!form || !email || !password) return null;
  const active = document.activeElement;
  const field = active === email ? 'email' : active === password ? 'password' : null;
  const focused = field === 'email' ? email : password;
  return {
    email: email.value,
    password: password.value,
    passwordVisible: password.type === 'text',
    focus: field
      ? {
          field,
          selection:
            focused.selectionStart === null || focused.selectionEnd === null
              ? null
              : [focused.selectionStart, focused.selectionEnd],
        }
      : null,
    submitted: form.hasAttribute(SUBMITTED_ATTRIBUTE),
  };
}

/**
 * What was typed on the sign-in form the page shell drew, or null when it drew none (or it is
 * gone). The early form stays in place until `dismissPrepaint`, so the application's screen can
 * be drawn under it first.
 */
export function takeOverPrepaintedSignIn(): PrepaintedSignIn | null {
  return takeOnce(readSignIn);
}

/**
 * What was chosen and focused on the onboarding screen the page shell drew, or null when it drew
 * none (or it is gone). Like the sign-in form, it stays until `dismissPrepaint`.
 */
export function takeOverPrepaintedChoice(): PrepaintedChoice | null {
  return takeOnce(readChoice);
}

function readChoice(root: HTMLElement): PrepaintedChoice | null {
  if (!root.querySelector(`[${ACTION_ATTRIBUTE}]`)) return null;
  const focused = document.activeElement;
  return {
    chosen: action(root.getAttribute(CHOSEN_ATTRIBUTE)),
    focus: focused && root.contains(focused) ? action(focused.getAttribute(ACTION_ATTRIBUTE)) : null,
  };
}

/** The choice clicked on the early screen, up to now. */
export function prepaintChosen(): PrepaintAction | null {
  return action(early()?.getAttribute(CHOSEN_ATTRIBUTE));
}

/** Whether the early form has been submitted, up to now. */
export function prepaintSubmitted(): boolean {
  return early()?.querySelector('form')?.hasAttribute(SUBMITTED_ATTRIBUTE) ?? false;
}

/** Removes the early screen and its theme; what it held is forgotten. */
export function dismissPrepaint(): void {
  early()?.remove();
  if (typeof document !== 'undefined') document.getElementById(PREPAINT_THEME_ID)?.remove();
  taken = null;
}

interface ResolvedNavigation {
  toLocation: { pathname: string };
}
interface RouterEvents {
  subscribe(event: 'onResolved', listener: (event: ResolvedNavigation) => void): () => void;
}

/**
 * The early screen answers one address (a visitor at `/` is sent to it). Once the router has
 * settled anywhere else (a signed-in visitor sent on, a link followed), it goes; on its own
 * address the screen takes it over.
 */
export function dismissPrepaintAwayFrom(router: RouterEvents): void {
  const pathname = early()?.getAttribute(PATH_ATTRIBUTE);
  if (!pathname) return;
  const stop = router.subscribe('onResolved', ({ toLocation }) => {
    if (!early()) {
      stop();
      return;
    }
    if (toLocation.pathname.replace(/\/+$/, '') !== pathname) {
      dismissPrepaint();
      stop();
    }
  });
}
