import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { appFeatures } from '../app/features';
import { connectBridge } from '../host/bridge';
import type { NotifItem } from '../host/contract';
import { createMockBridge } from '../host/mockBridge';
import { setPageLanguage } from '../i18n/language';
import { installFeatures } from '../state/registry';
import { addMuted, keptLimit, keptNotifs, notifStatusHelp, repairNotifSettings, takeNotification } from './notifs';
import type { NotifEntry, NotifSettings } from './records';

const on: NotifSettings = { enabled: true, hideContent: false, muted: [] };
const item = (over: Partial<NotifItem> = {}): NotifItem => ({
  id: 7,
  app: 'WhatsApp',
  title: 'Ana',
  text: 'Halo',
  ts: 1_767_225_600_000,
  ...over,
});
const entry = (n: number): NotifEntry => ({ id: `${n}-1`, app: 'A', title: '', text: '', ts: n });

beforeEach(() => {
  setPageLanguage('en');
  installFeatures(appFeatures);
});

afterEach(() => connectBridge({}));

describe('takeNotification', () => {
  it('keeps the notification first under an id of its number and time, and pops it up', () => {
    const taken = takeNotification(on, item(), [entry(1)]);
    expect(taken!.notifs).toEqual([
      { id: '7-1767225600000', app: 'WhatsApp', title: 'Ana', text: 'Halo', ts: 1_767_225_600_000 },
      entry(1),
    ]);
    expect(taken!.alert).toEqual({
      key: 'notif-WhatsApp',
      icon: 'bell',
      tone: 'info',
      ttl: 5500,
      title: 'Ana',
      text: 'WhatsApp · Halo',
    });
  });

  it.each([
    ['switched off', { ...on, enabled: false }, item()],
    ['muted by its lower-case name', { ...on, muted: ['whatsapp'] }, item()],
  ])('ignores a notification %s', (_, settings, it_) => {
    expect(takeNotification(settings, it_, [])).toBeNull();
  });

  it('does not mute by part of a name', () => {
    expect(takeNotification({ ...on, muted: ['whats'] }, item(), [])).not.toBeNull();
  });

  it.each([
    ['hidden content', { hideContent: true }, {}, ['WhatsApp', 'New message'], ['', '']],
    ['no title', {}, { title: '' }, ['WhatsApp', 'Halo'], ['', 'Halo']],
    ['a title and no text', {}, { text: '' }, ['Ana', 'WhatsApp'], ['Ana', '']],
    ['neither', {}, { title: '', text: '' }, ['WhatsApp', ''], ['', '']],
  ])('%s', (_, settings, over, [title, text], [keptTitle, keptText]) => {
    const taken = takeNotification({ ...on, ...settings }, item(over), []);
    expect([taken!.alert.title, taken!.alert.text]).toEqual([title, text]);
    expect([taken!.notifs[0]!.title, taken!.notifs[0]!.text]).toEqual([keptTitle, keptText]);
  });

  it('keeps 60, pushing out the oldest', () => {
    const full = Array.from({ length: keptLimit }, (_, i) => entry(i));
    const taken = takeNotification(on, item(), full);
    expect(taken!.notifs).toHaveLength(60);
    expect(taken!.notifs[0]!.app).toBe('WhatsApp');
    expect(taken!.notifs.at(-1)).toEqual(entry(58));
  });

  it('makes two entries of one system id seen at different times', () => {
    const first = takeNotification(on, item({ ts: 1 }), [])!;
    const second = takeNotification(on, item({ ts: 2 }), first.notifs)!;
    expect(second.notifs.map((n) => n.id)).toEqual(['7-2', '7-1']);
  });

  it('starts a fresh list over a stored value that is not one', () => {
    expect(takeNotification(on, item(), 'oops')!.notifs).toHaveLength(1);
  });
});

describe('stored values', () => {
  it('reads a kept list defensively', () => {
    const good = entry(3);
    expect(keptNotifs(undefined)).toEqual([]);
    expect(keptNotifs({ 0: good })).toEqual([]);
    expect(keptNotifs([good, null, 'x', { ...good, ts: 'soon' }, { ...good, title: 4 }, [good]])).toEqual([good]);
  });

  const defaults: NotifSettings = { enabled: false, hideContent: false, muted: [] };

  it.each([
    ['a whole group', { enabled: true, hideContent: true, muted: ['slack'] }, null],
    ['a muted text', { enabled: true, hideContent: false, muted: 'slack' }, { enabled: true, hideContent: false, muted: [] }],
    ['muted non-texts', { enabled: false, hideContent: false, muted: ['a', 3, null, 'b'] }, { ...defaults, muted: ['a', 'b'] }],
    ['odd switches', { enabled: 'yes', hideContent: 1, muted: [] }, defaults],
    ['a group that is not a record', 'on', defaults],
  ])('repairs %s', (_, loaded, expected) => {
    expect(repairNotifSettings(loaded, defaults)).toEqual(expected);
  });

  it('adds a typed muted name trimmed and in lower case, once', () => {
    expect(addMuted(['slack'], '  WhatsApp ')).toEqual(['slack', 'whatsapp']);
    expect(addMuted(['slack'], 'Slack')).toEqual(['slack']);
    expect(addMuted(['slack'], '   ')).toEqual(['slack']);
  });
});

describe('notifStatusHelp', () => {
  const rows = (platform: string) => {
    connectBridge({ __NIMBARA__: createMockBridge(platform) });
    return (['allowed', 'denied', 'error', 'unspecified', 'off'] as const).map((s) => {
      const t = notifStatusHelp(s);
      return [s, t.setting, t.list, t.help, t.gold];
    });
  };

  it('names the desktop on Linux', () => {
    expect(rows('linux')).toEqual([
      ['allowed', 'Connected', 'Connected', null, false],
      [
        'denied',
        'Denied by the desktop',
        'Denied',
        "The desktop's session bus refused notification monitoring (for example in a sandbox).",
        true,
      ],
      ['error', 'Not available', 'Not available', "Nimbara can't monitor the desktop's session bus.", true],
      ['unspecified', 'Waiting', 'Waiting for permission', 'Waiting for permission from the desktop…', true],
      ['off', 'Waiting', 'Waiting for permission', null, true],
    ]);
  });

  it('names Windows there, in Indonesian too', () => {
    setPageLanguage('id');
    const [, denied, error] = rows('windows');
    expect(denied).toEqual([
      'denied',
      'Ditolak Windows',
      'Ditolak',
      'Windows menolak akses. Aktifkan di Pengaturan Windows > Privasi & keamanan > Notifikasi, lalu coba lagi.',
      true,
    ]);
    expect(error![3]).toMatch(/^Windows tidak mengizinkan/);
  });
});
