import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  ACTION_ATTRIBUTE,
  CHOSEN_ATTRIBUTE,
  PATH_ATTRIBUTE,
  PREPAINT_ELEMENT_ID,
  PREPAINT_THEME_ID,
  SUBMITTED_ATTRIBUTE,
} from '@/lib/prepaint/shared';
import {
  dismissPrepaint,
  dismissPrepaintAwayFrom,
  prepaintChosen,
  prepaintSubmitted,
  takeOverPrepaintedChoice,
  takeOverPrepaintedSignIn,
} from '@/lib/prepaint/takeover';

function drawEarlyForm(): { email: HTMLInputElement; password: HTMLInputElement; form: HTMLFormElement } {
  const theme = document.createElement('style');
  theme.id = PREPAINT_THEME_ID;
  document.head.append(theme);
  const early = document.createElement('div');
  early.id = PREPAINT_ELEMENT_ID;
  early.setAttribute(PATH_ATTRIBUTE, '/login');
  early.innerHTML =
    '<form><input name="email" type="email"><input name="password" type="password"><button>Go</button></form>';
  document.body.append(early);
  return {
    form: early.querySelector('form')!,
    email: early.querySelector('input[name=email]')!,
    password: early.querySelector('input[name=password]')!,
  };
}

function drawEarlyChoice(): { root: HTMLElement; create: HTMLElement; join: HTMLElement } {
  const early = document.createElement('div');
  early.id = PREPAINT_ELEMENT_ID;
  early.setAttribute(PATH_ATTRIBUTE, '/onboarding-signup');
  early.innerHTML = `<button ${ACTION_ATTRIBUTE}="create">Create</button><button ${ACTION_ATTRIBUTE}="join">Join</button><a ${ACTION_ATTRIBUTE}="login" href="/login">Sign in</a>`;
  document.body.append(early);
  return {
    root: early,
    create: early.querySelector(`[${ACTION_ATTRIBUTE}="create"]`)!,
    join: early.querySelector(`[${ACTION_ATTRIBUTE}="join"]`)!,
  };
}

afterEach(() => {
  dismissPrepaint();
  document.body.innerHTML = '';
});

describe('taking over the early sign-in form', () => {
  it('gives nothing when the page shell drew no form', () => {
    expect(takeOverPrepaintedSignIn()).toBeNull();
  });

  it('carries what was typed, where the caret was and a submission, until the form goes', () => {
    const { email, password, form } = drawEarlyForm();
    email.value = 'ana@example.com';
    password.value = 'secret';
    password.focus();
    password.setSelectionRange(2, 4);
    form.setAttribute(SUBMITTED_ATTRIBUTE, '');

    const taken = takeOverPrepaintedSignIn();
    expect(taken).toEqual({
      email: 'ana@example.com',
      password: 'secret',
      passwordVisible: false,
      focus: { field: 'password', selection: [2, 4] },
      submitted: true,
    });
    // A screen drawn twice reads the same; the fields take no more input once read.
    expect(takeOverPrepaintedSignIn()).toBe(taken);
    expect([email.readOnly, password.readOnly]).toEqual([true, true]);

    dismissPrepaint();
    expect(document.getElementById(PREPAINT_ELEMENT_ID)).toBeNull();
    expect(document.getElementById(PREPAINT_THEME_ID)).toBeNull();
    // A later visit to the sign-in screen starts empty: nothing typed long ago comes back.
    expect(takeOverPrepaintedSignIn()).toBeNull();
  });

  it('sees a submission made after the form was read', () => {
    const { form } = drawEarlyForm();
    expect(takeOverPrepaintedSignIn()?.submitted).toBe(false);
    form.setAttribute(SUBMITTED_ATTRIBUTE, '');
    expect(prepaintSubmitted()).toBe(true);
  });

  it('reads a form nobody touched as empty, with no focus and nothing to submit', () => {
    drawEarlyForm();
    expect(takeOverPrepaintedSignIn()).toEqual({
      email: '',
      password: '',
      passwordVisible: false,
      focus: null,
      submitted: false,
    });
  });
});

describe('taking over the early onboarding choice', () => {
  it('carries the choice clicked and the one focused, read once, until it goes', () => {
    const { root, join } = drawEarlyChoice();
    join.focus();
    root.setAttribute(CHOSEN_ATTRIBUTE, 'join');
    const taken = takeOverPrepaintedChoice();
    expect(taken).toEqual({ chosen: 'join', focus: 'join' });
    expect(takeOverPrepaintedChoice()).toBe(taken);
    dismissPrepaint();
    expect(takeOverPrepaintedChoice()).toBeNull();
  });

  it('sees a click made after it was read, and ignores an unknown action', () => {
    const { root } = drawEarlyChoice();
    expect(takeOverPrepaintedChoice()).toEqual({ chosen: null, focus: null });
    root.setAttribute(CHOSEN_ATTRIBUTE, 'create');
    expect(prepaintChosen()).toBe('create');
    root.setAttribute(CHOSEN_ATTRIBUTE, 'delete-everything');
    expect(prepaintChosen()).toBeNull();
  });

  it('gives nothing to the wrong screen: no choice on the sign-in form, no form on the choice', () => {
    drawEarlyForm();
    expect(takeOverPrepaintedChoice()).toBeNull();
    dismissPrepaint();
    document.body.innerHTML = '';
    drawEarlyChoice();
    expect(takeOverPrepaintedSignIn()).toBeNull();
  });
});

describe('the early screen away from its address', () => {
  function fakeRouter() {
    const listeners = new Set<(event: { toLocation: { pathname: string } }) => void>();
    return {
      subscribe: vi.fn((_: 'onResolved', listener: (event: { toLocation: { pathname: string } }) => void) => {
        listeners.add(listener);
        return () => listeners.delete(listener);
      }),
      resolve: (pathname: string) =>
        [...listeners].forEach((listener) => listener({ toLocation: { pathname } })),
      listening: () => listeners.size,
    };
  }

  it.each([
    ['the sign-in form, drawn at its own address', drawEarlyForm, '/login/', '/'],
    ['the onboarding, drawn for a visitor asking for `/`', drawEarlyChoice, '/onboarding-signup', '/login'],
  ])(
    '%s: stays while the router settles on its address and goes once it settles elsewhere',
    (_, draw, own, elsewhere) => {
      draw();
      const router = fakeRouter();
      dismissPrepaintAwayFrom(router);
      router.resolve(own);
      expect(document.getElementById(PREPAINT_ELEMENT_ID)).not.toBeNull();
      router.resolve(elsewhere);
      expect(document.getElementById(PREPAINT_ELEMENT_ID)).toBeNull();
      expect(router.listening()).toBe(0);
    },
  );

  it('does not listen when nothing was drawn', () => {
    const router = fakeRouter();
    dismissPrepaintAwayFrom(router);
    expect(router.subscribe).not.toHaveBeenCalled();
  });
});
