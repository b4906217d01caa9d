import { afterEach, describe, expect, it, vi } from 'vitest';
import { PREPAINT_ELEMENT_ID, PREPAINT_THEME_ID, SUBMITTED_ATTRIBUTE } from '@/lib/prepaint/shared';
import {
  dismissPrepaint,
  dismissPrepaintAwayFrom,
  prepaintSubmitted,
  takeOverPrepaintedSignIn,
} from '@/lib/prepaint/takeover';

function drawEarlyForm(): { email: HTMLInputElement; password: HTMLInputElement; form: HTMLFormElement } {
  const theme = document.createElement('style');
  theme.id = PREPAINT_THEME_ID;
  document.head.append(theme);
  const early = document.createElement('div');
  early.id = PREPAINT_ELEMENT_ID;
  early.innerHTML =
    '<form><input name="email" type="email"><input name="password" type="password"><button>Go</button></form>';
  document.body.append(early);
  return {
    form: early.querySelector('form')!,
    email: early.querySelector('input[name=email]')!,
    password: early.querySelector('input[name=password]')!,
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

  it('stays while the router settles on its address and goes once it settles elsewhere', () => {
    drawEarlyForm();
    const router = fakeRouter();
    dismissPrepaintAwayFrom(router, '/login');
    router.resolve('/login/');
    expect(document.getElementById(PREPAINT_ELEMENT_ID)).not.toBeNull();
    router.resolve('/');
    expect(document.getElementById(PREPAINT_ELEMENT_ID)).toBeNull();
    expect(router.listening()).toBe(0);
  });

  it('does not listen when nothing was drawn', () => {
    const router = fakeRouter();
    dismissPrepaintAwayFrom(router, '/login');
    expect(router.subscribe).not.toHaveBeenCalled();
  });
});
