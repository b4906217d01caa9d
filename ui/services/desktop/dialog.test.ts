import { afterEach, describe, expect, it, vi } from 'vitest';

import { ask, confirm, message } from './dialog';
import { desktopSecureStorage } from './secureStorage';

function installHost(answer: unknown = true) {
  const invoke = vi.fn(async () => answer);
  (window as unknown as Record<string, unknown>).__DOJOVA_INTERNALS__ = { invoke };
  return invoke;
}

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__DOJOVA_INTERNALS__;
});

describe('dialog wrappers', () => {
  it('ask with only a message sends no title and no button labels', async () => {
    const invoke = installHost();
    await ask('Continuer ?');
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|ask', { message: 'Continuer ?' });
  });

  it('maps the labels of ask and confirm to their own members', async () => {
    const invoke = installHost();
    const options = { title: 'T', kind: 'warning', okLabel: 'Oui', cancelLabel: 'Non' } as const;
    await ask('m', options);
    await confirm('m', options);
    expect(invoke.mock.calls).toEqual([
      [
        'plugin:dialog|ask',
        { message: 'm', title: 'T', kind: 'warning', yesButtonLabel: 'Oui', noButtonLabel: 'Non' },
      ],
      [
        'plugin:dialog|confirm',
        { message: 'm', title: 'T', kind: 'warning', okButtonLabel: 'Oui', cancelButtonLabel: 'Non' },
      ],
    ]);
  });

  it('takes a plain text as the title and sends message buttons as given', async () => {
    const invoke = installHost('Garder');
    await expect(message('m', { buttons: { OkCancelCustom: ['Garder', 'Jeter'] } })).resolves.toBe('Garder');
    await confirm('m', 'Titre');
    expect(invoke.mock.calls).toEqual([
      ['plugin:dialog|message', { message: 'm', buttons: { OkCancelCustom: ['Garder', 'Jeter'] } }],
      ['plugin:dialog|confirm', { message: 'm', title: 'Titre' }],
    ]);
  });

  it('fails clearly outside the desktop host', async () => {
    await expect(ask('m')).rejects.toThrow('plugin:dialog|ask needs the desktop host');
  });
});

describe('desktopSecureStorage', () => {
  it('reads a missing key as null and passes keys and values through', async () => {
    const invoke = installHost(null);
    await expect(desktopSecureStorage.get('dojova.session.refresh-token')).resolves.toBeNull();
    await desktopSecureStorage.set('k', 'v');
    await desktopSecureStorage.remove('k');
    expect(invoke.mock.calls).toEqual([
      ['plugin:secure-storage|get', { key: 'dojova.session.refresh-token' }],
      ['plugin:secure-storage|set', { key: 'k', value: 'v' }],
      ['plugin:secure-storage|remove', { key: 'k' }],
    ]);
  });
});
