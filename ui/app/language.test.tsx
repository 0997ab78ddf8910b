// Every text the page shows is in the page's language: the page is started in each language on
// the stored fixture, with a host whose calendar has a meeting and whose sports services are down,
// and every view, tab, settings tab, closed slot and the peek card is opened in turn. A text that
// is an interface text of the other language, or one that reads the same in both without being
// the user's or a service's, is named.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { errorTranslations, settingsKey } from '../i18n/language';
import { sameInBothLanguages } from '../i18n/dictionary';
import type { Lang } from '../state/records';
import { dataKey } from '../state/stores';
import { memoryStorage, offlineFetch, pageDictionary } from './testSupport';

const stored: Record<string, string> = JSON.parse(
  readFileSync(join(__dirname, '..', 'state', 'fixtures', 'stored-v1.json'), 'utf8'),
);

const now = Date.parse('2026-06-17T02:00:00Z');
const meeting = 'Sinkronisasi mingguan';

/** A day's feed with a meeting that starts within the reminder lead, so its reminder peeks. */
function feed(): string {
  const stamp = (t: number) => new Date(t).toISOString().replace(/[-:]/g, '').slice(0, 15) + 'Z';
  const start = now + 20 * 60_000;
  return [
    'BEGIN:VCALENDAR',
    'VERSION:2.0',
    'BEGIN:VEVENT',
    'UID:m1',
    `SUMMARY:${meeting}`,
    `DTSTART:${stamp(start)}`,
    `DTEND:${stamp(start + 3_600_000)}`,
    'DESCRIPTION:https://meet.google.com/abc-defg-hij',
    'END:VEVENT',
    'END:VCALENDAR',
  ].join('\r\n');
}

// Texts that read the same in both languages by design: names of things, units and codes, and
// loanwords an Indonesian interface uses as they are.
const alike = new Set([
  ...sameInBothLanguages,
  'Nimbara',
  'Market',
  'Stopwatch',
  'Volume',
  'Reset',
  'Auto',
  'Live',
  'DEMO',
  'CPU',
  'RAM',
  'Pomodoro',
  'Imsak',
  'Subuh',
  'Fajr',
  'Dzuhur',
  'Ashar',
  'Maghrib',
  'Isya',
  'IDR',
  'Notch',
  'Deck',
  'Hindi',
  'Thai',
  'Urdu',
  'BTC',
  'OpenAI',
  'Kemenag RI',
  'ISNA',
  'Batik Parang',
  'Batik Kawung',
  'Mega Mendung',
  'Paper',
  'Aurora',
  'motogp.com',
  'Signal Line',
  'Obsidian',
  'Liquid Glass',
  'Muslim World League',
  'Umm al-Qura (Makkah)',
  'Claude (Anthropic)',
  'Gemini (Google)',
  'Ollama',
  'Filipino',
  'Tamil',
  'Swahili',
  'Ctrl+Shift+K',
  'cal.test',
  'MotoGP',
  'Moto2',
  'Moto3',
  'MotoE',
  'spot',
]);

/** Whether a text holds words: amounts in rupiah and colour codes do not. */
const wordy = (text: string) => /\p{L}{2}/u.test(text.replace(/\bRp\b|#[0-9a-f]{3,8}\b/gi, ''));

/** Every string a record or a host answer holds: what the user or a service wrote. */
function stringsIn(value: unknown, out = new Set<string>()): Set<string> {
  if (typeof value === 'string') out.add(value);
  else if (value && typeof value === 'object') for (const v of Object.values(value)) stringsIn(v, out);
  return out;
}

/** The texts a person meets: shown text and what names a control or fills an empty field. */
function textsIn(root: Element): Set<string> {
  const out = new Set<string>();
  const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  for (let t = walk.nextNode(); t; t = walk.nextNode()) {
    const text = (t.textContent ?? '').trim();
    if (text && !t.parentElement?.closest('style, script')) out.add(text);
  }
  for (const el of root.querySelectorAll('[aria-label], [title], [placeholder]')) {
    for (const name of ['aria-label', 'title', 'placeholder']) {
      const text = el.getAttribute(name)?.trim();
      if (text) out.add(text);
    }
  }
  return out;
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** Starts the page in `lang` and opens every part of it; answers the texts seen at each step. */
async function walk(lang: Lang): Promise<Map<string, Set<string>>> {
  // A page never changes its language, and its formatters and names are made once for it: each
  // language gets modules of its own, as each page load does.
  vi.resetModules();
  const { resetCursorHubForTests } = await import('../desk/pointerHub');
  const { connectBridge } = await import('../host/bridge');
  const { createMockBridge } = await import('../host/mockBridge');
  const { settingsTabs } = await import('../settings/SettingsView');
  const { features } = await import('../state/registry');
  // Live bindings: the stores exist once the page starts.
  const stores = await import('../state/stores');
  const { App } = await import('./App');
  const { freshPage, loadViews } = await import('./testSupport');
  await loadViews();
  const seen = new Map<string, Set<string>>();
  const host = createMockBridge('linux');
  host.answer('fetch_quotes', ({ symbols }) =>
    symbols.map((symbol) => ({ symbol, name: symbol, price: 120, prevClose: 100, change: 20, changePct: 20, currency: 'IDR', spark: [100, 120], ts: now / 1000 })),
  );
  host.answer('fetch_text', ({ url }) => {
    if (url.startsWith('https://cal.test/')) return feed();
    throw 'server menjawab HTTP 500';
  });
  vi.useFakeTimers({ now });
  resetCursorHubForTests();
  offlineFetch();
  freshPage(lang, memoryStorage({ [settingsKey]: stored[settingsKey]!, [dataKey]: stored[dataKey]! }).get, { __NIMBARA__: host });
  const root = document.createElement('div');
  document.body.append(root);
  const look = (step: string) => seen.set(step, textsIn(root));
  try {
    act(() => render(<App />, root));
    await advance(2_000);
    look('peek card');
    for (const view of [...features().filter((f) => f.view).map((f) => f.id), 'settings']) {
      act(() => stores.uiStore.set({ mode: 'open', view }));
      await advance(1_500);
      look(`view ${view}`);
      if (view === 'settings') continue;
      const tabs = () => root.querySelectorAll<HTMLElement>('.open .view .seg > button, .open .view .sp-tab');
      for (let i = 0; i < tabs().length; i++) {
        act(() => tabs()[i]!.click());
        // The sports services fail after their retries.
        await advance(20_000);
        look(`view ${view}, tab ${i + 1}`);
      }
    }
    for (const tab of settingsTabs()) {
      act(() => stores.uiStore.set({ mode: 'open', view: 'settings', settingsTab: tab.id }));
      await advance(500);
      look(`settings tab ${tab.id}`);
    }
    act(() => stores.uiStore.set({ mode: 'closed' }));
    for (const slot of features().flatMap((f) => (f.slot ? [f.slot.id] : []))) {
      act(() => stores.settingsStore.set({ slots: [slot] }));
      await advance(500);
      look(`closed slot ${slot}`);
    }
  } finally {
    act(() => render(null, root));
    root.remove();
    vi.useRealTimers();
    connectBridge({});
  }
  return seen;
}

describe('the page language', () => {
  afterEach(() => vi.restoreAllMocks());

  it('shows every text of every view in the page language', { timeout: 120_000 }, async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    const dictionary = pageDictionary();
    // Interface texts that differ between the languages, each on the side it belongs to.
    const onlyId = new Set([
      ...Object.entries(dictionary).filter(([id, en]) => id !== en).map(([id]) => id),
      ...errorTranslations.map((row) => row.id.trim()),
    ]);
    const onlyEn = new Set([
      ...Object.entries(dictionary).flatMap(([id, en]) => en.split('|').filter((form) => form !== id)),
      ...errorTranslations.map((row) => row.en.trim()),
    ]);
    const given = stringsIn([...Object.values(stored).map((text) => JSON.parse(text) as unknown), meeting]);
    // Short stored values (an id, a language code) are no one's words inside another text.
    const users = [...given].filter((u) => u.length > 3);
    const id = await walk('id');
    const en = await walk('en');
    const problems: string[] = [];
    for (const [step, texts] of en) {
      const other = id.get(step) ?? new Set<string>();
      for (const text of texts) {
        if (!wordy(text)) continue;
        if (onlyId.has(text) && !onlyEn.has(text)) problems.push(`${step}: Indonesian "${text}" in the English page`);
        else if (other.has(text) && !alike.has(text) && !given.has(text) && !users.some((u) => text.includes(u))) {
          problems.push(`${step}: "${text}" reads the same in both languages`);
        }
      }
    }
    for (const [step, texts] of id) {
      for (const text of texts) if (wordy(text) && onlyEn.has(text) && !onlyId.has(text)) problems.push(`${step}: English "${text}" in the Indonesian page`);
    }
    expect([...new Set(problems)]).toEqual([]);
  });
});
