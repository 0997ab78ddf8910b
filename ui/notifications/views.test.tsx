import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { NotifItem } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { settingsKey } from '../i18n/language';
import { dataKey, dataStore, settingsStore, uiStore } from '../state/stores';
import { startWiring } from '../wiring/wiring';
import { notifications } from './feature';
import { NotificationList } from './NotificationList';
import { NotifSettingsTab } from './NotifSettingsTab';

let host: MockBridge;
let root: HTMLElement;
let stop: (() => void) | undefined;

const $ = (sel: string) => root.querySelector(sel) as HTMLElement | null;
const texts = (sel: string) => [...root.querySelectorAll(sel)].map((e) => e.textContent);
const buttons = () => [...root.querySelectorAll('button')] as HTMLButtonElement[];
const button = (text: string) => buttons().find((b) => b.textContent === text)!;

function page(storage?: () => Storage | null) {
  freshPage('en', storage, { __NIMBARA__: host });
}

function mount(node: preact.ComponentChild) {
  act(() => render(node, root));
}

function setNotif(patch: object) {
  act(() => settingsStore.set((s) => ({ notif: { ...s.notif, ...patch } })));
}
const item = (over: Partial<NotifItem> = {}): NotifItem => ({ id: 1, app: 'Slack', title: 'Rapat', text: 'Jam 10', ts: Date.now(), ...over });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2026, 0, 5, 12, 0));
  host = createMockBridge('linux');
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  stop?.();
  stop = undefined;
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

describe('arriving notifications', () => {
  beforeEach(async () => {
    page();
    stop = startWiring([notifications]);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(0);
    });
  });

  it('are kept and peek only while switched on', () => {
    host.emit('notif://new', item());
    expect(dataStore.get().notifs).toEqual([]);
    setNotif({ enabled: true });
    host.emit('notif://new', item({ ts: 5 }));
    expect(dataStore.get().notifs.map((n) => n.id)).toEqual(['1-5']);
    expect(uiStore.get().alerts[0]).toMatchObject({ key: 'notif-Slack', title: 'Rapat', text: 'Slack · Jam 10' });
    // A second one from the same app replaces the first one's pop-up.
    host.emit('notif://new', item({ ts: 6, title: 'Lagi' }));
    expect(uiStore.get().alerts.map((a) => a.title)).toEqual(['Lagi']);
  });

  it('show "Waiting" after a switch off and on until the host reports again', () => {
    setNotif({ enabled: true });
    host.emit('notif://status', 'allowed');
    mount(<NotifSettingsTab />);
    expect($('.chip')!.textContent).toBe('Connected');
    setNotif({ enabled: false });
    expect($('.chip')).toBeNull();
    // A report that arrives while switched off is not kept for the next switch-on.
    act(() => host.emit('notif://status', 'allowed'));
    expect(uiStore.get().notifStatus).toBe('off');
    setNotif({ enabled: true });
    expect($('.chip')!.textContent).toBe('Waiting');
    act(() => host.emit('notif://status', 'denied'));
    expect($('.chip')!.textContent).toBe('Denied by the desktop');
    expect($('.chip')!.classList.contains('gold')).toBe(true);
  });
});

describe('stored records written by hand', () => {
  it('count a muted value or kept list that is not a list as empty, and ignore non-texts', () => {
    const storage = memoryStorage({
      [settingsKey]: JSON.stringify({ notif: { enabled: true, hideContent: false, muted: 'slack' } }),
      [dataKey]: JSON.stringify({ notifs: { 0: 'x' } }),
    });
    page(storage.get);
    expect(settingsStore.get().notif.muted).toEqual([]);
    // "slack" as a text would have matched "sla" through includes.
    notifications.handlers!.onNotification!(item({ app: 'Sla' }));
    expect(dataStore.get().notifs).toHaveLength(1);

    const withNumbers = memoryStorage({ [settingsKey]: JSON.stringify({ notif: { muted: ['slack', 7, { a: 1 }] } }) });
    page(withNumbers.get);
    expect(settingsStore.get().notif).toEqual({ enabled: false, hideContent: false, muted: ['slack'] });
  });

  it('let the list show around entries that are not records', () => {
    const storage = memoryStorage({
      [dataKey]: JSON.stringify({ notifs: [null, { id: 'n1', app: 'Slack', title: 'Rapat', text: '', ts: Date.now() }, 5] }),
    });
    page(storage.get);
    setNotif({ enabled: true });
    mount(<NotificationList />);
    expect(texts('.nf-item .nf-line')).toEqual(['Slack · Rapat']);
  });
});

describe('NotificationList', () => {
  beforeEach(() => page());

  it('invites to switch on while off', () => {
    mount(<NotificationList />);
    expect($('.empty p')!.textContent).toBe(
      'Show desktop notifications (WhatsApp, Discord, email, etc.) in the notch.' +
        'This feature is off by default and needs permission from the desktop.' +
        'Enable',
    );
    act(() => button('Enable').click());
    expect(settingsStore.get().notif.enabled).toBe(true);
  });

  it.each([
    ['allowed', 'Connected', null, true],
    ['denied', 'Denied', "The desktop's session bus refused notification monitoring (for example in a sandbox).", false],
    ['error', 'Not available', "Nimbara can't monitor the desktop's session bus.", false],
    ['unspecified', 'Waiting for permission', 'Waiting for permission from the desktop…', false],
    ['off', 'Waiting for permission', null, false],
  ] as const)('an empty list with the status %s', (status, chip, help, emptyBlock) => {
    setNotif({ enabled: true });
    act(() => uiStore.set({ notifStatus: status }));
    mount(<NotificationList />);
    expect($('.nf-top .chip')!.textContent).toBe(chip);
    expect($('.nf-top .chip')!.classList.contains('gold')).toBe(status !== 'allowed');
    expect($('.nf-help')?.textContent ?? null).toBe(help);
    expect($('.empty')?.textContent ?? null).toBe(emptyBlock ? 'No new notifications since this feature was enabled.' : null);
    expect(texts('.nf-top .linklike')).toEqual(['Turn off']);
  });

  it('lists entries newest first, removes one, clears all and turns off', () => {
    setNotif({ enabled: true });
    act(() => uiStore.set({ notifStatus: 'allowed' }));
    act(() =>
      dataStore.set({
        notifs: [
          { id: 'b', app: 'Mail', title: '', text: 'Tagihan', ts: Date.now() },
          { id: 'a', app: 'Slack', title: 'Rapat', text: '', ts: new Date(2026, 0, 4, 9, 5).getTime() },
        ],
      }),
    );
    mount(<NotificationList />);
    expect(texts('.nf-item .nf-line')).toEqual(['Mail', 'Tagihan', 'Slack · Rapat']);
    expect(texts('.nf-time')).toEqual(['Today 12:00', 'Yesterday 09:05']);
    expect($('.empty')).toBeNull();
    act(() => (root.querySelector('.nf-item button[title="Delete"]') as HTMLElement).click());
    expect(dataStore.get().notifs.map((n) => n.id)).toEqual(['a']);
    act(() => button('Clear').click());
    expect(dataStore.get().notifs).toEqual([]);
    expect(texts('.nf-top .linklike')).toEqual(['Turn off']);
    act(() => button('Turn off').click());
    expect(settingsStore.get().notif.enabled).toBe(false);
  });
});

describe('NotifSettingsTab', () => {
  beforeEach(() => page());

  function type(value: string) {
    const input = $('input') as HTMLInputElement;
    act(() => {
      input.value = value;
      input.dispatchEvent(new Event('input', { bubbles: true }));
    });
    act(() => {
      input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    });
    return input;
  }

  it('switches the feature and hides content', () => {
    mount(<NotifSettingsTab />);
    expect(texts('.st-label')).toEqual(['Show desktop notifications in the notch', 'Hide message content']);
    act(() => (root.querySelector('[aria-label="Notifications"]') as HTMLElement).click());
    expect(settingsStore.get().notif.enabled).toBe(true);
    expect(texts('.st-label')).toEqual(['Show desktop notifications in the notch', 'Permission status', 'Hide message content']);
    act(() => (root.querySelector('[aria-label="Hide content"]') as HTMLElement).click());
    expect(settingsStore.get().notif.hideContent).toBe(true);
  });

  it('adds typed names in lower case without spaces, once, and removes them', () => {
    mount(<NotifSettingsTab />);
    expect(type('  WhatsApp ').value).toBe('');
    expect(type('whatsapp').value).toBe('');
    expect(type('   ').value).toBe('');
    type('Slack');
    expect(settingsStore.get().notif.muted).toEqual(['whatsapp', 'slack']);
    expect(texts('.wl-name')).toEqual(['whatsapp', 'slack']);
    act(() => (root.querySelector('[aria-label="Remove whatsapp"]') as HTMLElement).click());
    expect(settingsStore.get().notif.muted).toEqual(['slack']);
  });
});
