import { afterEach, describe, expect, it, vi } from 'vitest';

import { checkForAppUpdate } from './checkForAppUpdate';

type Answer = (args: Record<string, unknown>) => unknown;

/** Stands in for the host: answers per command and records every call in order. */
function installHost(answers: Record<string, Answer>) {
  const calls: [string, Record<string, unknown>][] = [];
  const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
    calls.push([cmd, args]);
    const answer = answers[cmd];
    if (!answer) throw `Command ${cmd} not allowed by ACL`;
    return answer(args);
  });
  (window as unknown as Record<string, unknown>).__DOJOVA_INTERNALS__ = { invoke };
  return calls;
}

const record = (extra: Record<string, unknown> = {}) => ({
  rid: 4,
  currentVersion: '1.0.940',
  version: '1.0.941',
  date: '2026-12-15T10:00:00Z',
  body: 'Corrections',
  rawJson: {},
  ...extra,
});

afterEach(() => {
  delete (window as unknown as Record<string, unknown>).__DOJOVA_INTERNALS__;
});

describe('checkForAppUpdate', () => {
  it('does nothing outside the desktop host', async () => {
    await expect(checkForAppUpdate()).resolves.toBeUndefined();
  });

  it('asks in French with the version and notes, then installs and restarts on consent', async () => {
    const calls = installHost({
      'plugin:updater|check': () => record(),
      'plugin:dialog|ask': () => true,
      'plugin:updater|download_and_install': () => null,
      'plugin:process|restart': () => null,
    });
    await checkForAppUpdate();
    expect(calls).toEqual([
      ['plugin:updater|check', {}],
      [
        'plugin:dialog|ask',
        {
          message: 'Une nouvelle version (1.0.941) est disponible.\n\nCorrections',
          title: 'Mise à jour disponible',
          kind: 'info',
        },
      ],
      ['plugin:updater|download_and_install', { rid: 4 }],
      ['plugin:process|restart', {}],
    ]);
  });

  const stops: [string, Record<string, Answer>, string[]][] = [
    ['no newer version', { 'plugin:updater|check': () => null }, ['plugin:updater|check']],
    [
      'the user declines',
      { 'plugin:updater|check': () => record(), 'plugin:dialog|ask': () => false },
      ['plugin:updater|check', 'plugin:dialog|ask'],
    ],
  ];
  it.each(stops)('stops when %s', async (_, answers, expected) => {
    const calls = installHost(answers);
    await checkForAppUpdate();
    expect(calls.map(([cmd]) => cmd)).toEqual(expected);
  });

  it('ends the message with the two line breaks when there are no notes', async () => {
    const calls = installHost({
      'plugin:updater|check': () => record({ body: null }),
      'plugin:dialog|ask': () => false,
    });
    await checkForAppUpdate();
    expect(calls[1][1].message).toBe('Une nouvelle version (1.0.941) est disponible.\n\n');
  });

  it.each([
    ['the check', 'plugin:updater|check'],
    ['the download', 'plugin:updater|download_and_install'],
    ['the restart', 'plugin:process|restart'],
  ])('swallows a failure of %s', async (_, failing) => {
    const answers: Record<string, Answer> = {
      'plugin:updater|check': () => record(),
      'plugin:dialog|ask': () => true,
      'plugin:updater|download_and_install': () => null,
      'plugin:process|restart': () => null,
    };
    answers[failing] = () => {
      throw 'The signature verification failed';
    };
    installHost(answers);
    await expect(checkForAppUpdate()).resolves.toBeUndefined();
  });
});
