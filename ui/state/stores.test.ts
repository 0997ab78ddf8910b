import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { uiLanguage } from '../i18n/language';
import { dataKey, dataStore, defaultSettings, openView, resetSettings, settingsStore, uiStore } from './stores';
import { freshPage, hostAnswers, memoryStorage } from '../app/testSupport';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { dropTranslateStore, translateStore } from '../translate/translate';
import type { Store } from './store';

const settingsKey = 'nimbara.settings.v1';

function pageWithSettings(stored: object, lang: 'en' | 'id' = 'en') {
  const mem = memoryStorage({ [settingsKey]: JSON.stringify(stored) });
  freshPage(lang, mem.get);
  return mem;
}

describe('stored settings outside their choices', () => {
  it.each([
    ['size', 'xl', 'm'],
    ['shape', 3, 'notch'],
    ['align', 'middle', 'center'],
    ['theme', 'neon', 'parang'],
    ['trigger', 'tap', 'hover'],
    ['overlapMode', true, 'apps'],
    ['size', ['s'], 'm'],
  ])('load %s %j as the default %j', (field, stored, expected) => {
    pageWithSettings({ [field]: stored, motion: false });
    const s = settingsStore.get() as unknown as Record<string, unknown>;
    expect(s[field]).toBe(expected);
    // The rest of the record still loads.
    expect(s.motion).toBe(false);
  });

  it('keeps values that are inside their sets', () => {
    pageWithSettings({ size: 'l', shape: 'float', align: 'right', theme: 'aurora', trigger: 'click', overlapMode: 'off' });
    expect(settingsStore.get()).toMatchObject({
      size: 'l',
      shape: 'float',
      align: 'right',
      theme: 'aurora',
      trigger: 'click',
      overlapMode: 'off',
    });
  });

  it('leaves an unknown stored language for the user to replace', () => {
    pageWithSettings({ lang: 'fr' });
    expect(settingsStore.get().lang).toBe('fr');
  });
});

describe('shared stores', () => {
  it('merge a stored record over the defaults', () => {
    pageWithSettings({ prayer: { method: 'mwl' }, city: null, watch: [{ symbol: 'AAPL', label: 'AAPL', group: 'us', pinned: true }] });
    const s = settingsStore.get();
    expect(s.size).toBe('m');
    expect(s.prayer).toEqual({ method: 'mwl', hanafi: false, notify: true, autoPause: true, preMinutes: 10 });
    expect(s.city).toEqual({ name: 'Jakarta', lat: -6.2088, lon: 106.8456 });
    expect(s.watch).toHaveLength(1);
  });

  it('start with the full defaults on a fresh installation', () => {
    freshPage('en', memoryStorage().get);
    const s = settingsStore.get();
    expect(s.watch).toHaveLength(24);
    expect(s.watch.filter((w) => w.pinned).map((w) => w.symbol)).toEqual(['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F', 'IDR=X']);
    expect(s.deck.map((b) => b.label)).toEqual(['Screenshot', 'Play / pause', 'Muted', 'Calculator']);
    expect(s.ai.cfg.ollama.baseUrl).toBe('http://localhost:11434/v1');
    expect(uiStore.get()).toMatchObject({ mode: 'closed', view: 'home', alerts: [], notifStatus: 'off' });
    expect(dataStore.get()).toMatchObject({ notes: '', water: { date: '', count: 0 } });
  });

  it('translate the default deck labels into the page language at creation', () => {
    freshPage('id', memoryStorage().get);
    expect(settingsStore.get().deck.map((b) => b.label)).toEqual(['Screenshot', 'Putar / jeda', 'Senyap', 'Kalkulator']);
    expect(settingsStore.get().ai.system).toMatch(/^Kamu adalah asisten singkat/);
  });

  it('persist user data under its own key', () => {
    vi.useFakeTimers();
    const mem = memoryStorage();
    freshPage('en', mem.get);
    dataStore.set({ notes: 'beli susu' });
    vi.advanceTimersByTime(150);
    vi.useRealTimers();
    expect(JSON.parse(mem.data.get(dataKey) ?? '{}').notes).toBe('beli susu');
  });

  it('never persist the UI state', () => {
    vi.useFakeTimers();
    const mem = memoryStorage();
    freshPage('en', mem.get);
    uiStore.set({ pinned: true });
    vi.advanceTimersByTime(1000);
    vi.useRealTimers();
    expect(mem.writes).toEqual([]);
  });
});

describe('openView', () => {
  it('opens the panel on the view in one change', () => {
    freshPage();
    const seen: string[] = [];
    uiStore.sub(() => seen.push(`${uiStore.get().mode}:${uiStore.get().view}`));
    openView('market');
    expect(seen).toEqual(['open:market']);
  });
});

describe('resetSettings', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stores English while an Indonesian page stays Indonesian', () => {
    const mem = pageWithSettings({ lang: 'id', size: 'l', extra: 'kept', pomodoro: { focus: 50, chime: 'bell' } }, 'id');
    resetSettings();
    vi.advanceTimersByTime(150);
    const stored = JSON.parse(mem.data.get(settingsKey) ?? '{}');
    expect(stored.lang).toBe('en');
    expect(stored.size).toBe('m');
    expect(stored.extra).toBe('kept');
    expect(stored.pomodoro).toEqual({ ...defaultSettings.pomodoro, chime: 'bell' });
    expect(uiLanguage()).toBe('id');
    // Texts made at page load stay in the page's language until the reload.
    expect(stored.deck[1].label).toBe('Putar / jeda');
    expect(settingsStore.get()).toMatchObject({ ...defaultSettings, pomodoro: stored.pomodoro, extra: 'kept' });
  });
});

describe('a stored record that cannot be read', () => {
  it.each(['en', 'id'] as const)('is kept aside, and the user is told once which key holds it (%s)', (lang) => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const bad = '{"size":"l","deck":[],}';
    const mem = memoryStorage({ [settingsKey]: bad, [dataKey]: '{"notes":"mine"}' });
    freshPage(lang, mem.get);
    expect(mem.data.get(`${settingsKey}.unreadable.1`)).toBe(bad);
    expect(dataStore.get().notes).toBe('mine');
    const told = uiStore.get().alerts.filter((a) => a.key === `unreadable-${settingsKey}`);
    expect(told).toHaveLength(1);
    expect(told[0]!.ttl).toBe(0);
    expect(told[0]!.title).toBe(
      lang === 'en' ? 'A stored record could not be read; it starts from the defaults.' : 'Data tersimpan tidak terbaca; dimulai dari bawaan.',
    );
    expect(told[0]!.text).toContain(`${settingsKey}.unreadable.1`);
    freshPage(lang, mem.get);
    expect(uiStore.get().alerts.filter((a) => a.key === `unreadable-${settingsKey}`)).toHaveLength(0);
    expect(warn).toHaveBeenCalledWith(`[load ${settingsKey}]`, expect.stringContaining(`${settingsKey}.unreadable.1`));
    warn.mockRestore();
  });
});

describe('every store of the user choices', () => {
  const translateKey = 'nimbara.translate.v1';
  // Each record's store as the page makes it, and a change of the user's to it.
  const records: Record<string, { store: () => Store<object>; change: object }> = {
    [settingsKey]: { store: () => settingsStore as Store<object>, change: { theme: 'paper' } },
    [dataKey]: { store: () => dataStore as Store<object>, change: { notes: 'mine' } },
    [translateKey]: { store: () => (dropTranslateStore(), translateStore() as Store<object>), change: { to: 'ja' } },
  };
  const told = (key: string) => uiStore.get().alerts.filter((a) => a.key === key);
  const answers = hostAnswers;
  let host: MockBridge;
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    host = createMockBridge('linux');
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it.each(Object.keys(records))('%s: a refused write is told, an unreadable text kept aside and told', (key) => {
    const mem = memoryStorage({ [key]: '{"a":1,}', 'nimbara.other': 'x' });
    freshPage('en', mem.get);
    const store = records[key]!.store();
    expect(mem.data.get(`${key}.unreadable.1`)).toBe('{"a":1,}');
    expect(told(`unreadable-${key}`)).toHaveLength(1);
    vi.spyOn(mem.storage, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    store.set(records[key]!.change);
    vi.advanceTimersByTime(150);
    expect(told(`save-${key}`).map((a) => a.title)).toEqual(['Storage is full: the latest changes were not saved.']);
  });

  it.each(Object.keys(records))('%s: the host is asked whether a write reached the disk', async (key) => {
    host.answer('storage_landed', () => 'full');
    const mem = memoryStorage({ 'nimbara.other': 'x' });
    freshPage('en', mem.get, { __NIMBARA__: host });
    records[key]!.store().set(records[key]!.change);
    vi.advanceTimersByTime(150);
    await answers();
    const written = mem.writes.find(([k]) => k === key)![1];
    expect(host.calls.filter((c) => c.cmd === 'storage_landed').map((c) => c.args)).toContainEqual({ chars: written.length });
    expect(told('save-disk').map((a) => a.title)).toEqual(['Storage is full: the latest changes were not saved.']);
  });

  // A text too big to be copied within the storage's quota.
  it.each([
    ['kept by the host', true, 'The text of "nimbara.data.v1" is kept aside as "/data/unreadable/nimbara.data.v1.1".', true],
    ['the host cannot keep it', false, '"nimbara.data.v1" could not be kept aside.', false],
  ])('an unreadable record the storage cannot copy: %s', async (_, keeps, text, written) => {
    if (keeps) host.answer('storage_keep', () => ({ path: '/data/unreadable/nimbara.data.v1.1', before: false }));
    else host.fail('storage_keep', 'Gagal menyimpan data terpisah: No space left on device');
    const bad = `{"notes":"${'x'.repeat(1000)}",}`;
    const mem = memoryStorage({ [dataKey]: bad });
    const setItem = mem.storage.setItem;
    vi.spyOn(mem.storage, 'setItem').mockImplementation((k, v) => {
      if (k.includes('.unreadable.')) throw new DOMException('full', 'QuotaExceededError');
      setItem(k, v);
    });
    freshPage('en', mem.get, { __NIMBARA__: host });
    dataStore.set({ notes: 'new' });
    vi.advanceTimersByTime(150);
    // Nothing writes over the only copy before the host has kept it.
    expect(mem.data.get(dataKey)).toBe(bad);
    expect(host.calls.find((c) => c.cmd === 'storage_keep')?.args).toEqual({ key: dataKey, text: bad });
    await answers();
    expect(told(`unreadable-${dataKey}`).map((a) => a.text)).toEqual([text]);
    vi.advanceTimersByTime(1000);
    expect(mem.data.get(dataKey) !== bad).toBe(written);
  });

  it('an unreadable record the storage cannot copy, with no host to keep it, is never written over', () => {
    const bad = '{"notes":"x",}';
    const mem = memoryStorage({ [dataKey]: bad });
    const setItem = mem.storage.setItem;
    vi.spyOn(mem.storage, 'setItem').mockImplementation((k, v) => {
      if (k.includes('.unreadable.')) throw new DOMException('full', 'QuotaExceededError');
      setItem(k, v);
    });
    freshPage('en', mem.get);
    dataStore.set({ notes: 'new' });
    vi.advanceTimersByTime(5000);
    expect(mem.data.get(dataKey)).toBe(bad);
    expect(told(`unreadable-${dataKey}`).map((a) => a.text)).toEqual(['"nimbara.data.v1" could not be kept aside.']);
  });
});
