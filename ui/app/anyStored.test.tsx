// Whatever the two stored records hold, the page starts and every part of it
// renders normally: the stored fixture with a few fields damaged at random is
// started through the page start, every view, settings tab and the closed
// island are opened in turn while fake time runs, and the host is not flooded
// while the page idles.
//
// A failure prints fast-check's seed and path; replay exactly that case with
//   ANYSTORED_SEED=<seed> ANYSTORED_PATH=<path> npx vitest run ui/app/anyStored.test.tsx
// and more cases with ANYSTORED_RUNS=<n>.
import fc from 'fast-check';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { resetCursorHubForTests } from '../desk/pointerHub';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { settingsKey } from '../i18n/language';
import { settingsTabs } from '../settings/SettingsView';
import type { Lang } from '../state/records';
import { defaultUserData, makeDefaultSettings } from '../state/defaults';
import { features } from '../state/registry';
import { dataKey, settingsStore, uiStore } from '../state/stores';
import { App } from './App';
import { freshPage, loadViews, memoryStorage, offlineFetch } from './testSupport';

type Fields = Record<string, unknown>;
type RecordKey = typeof settingsKey | typeof dataKey;

const stored: Record<string, string> = JSON.parse(
  readFileSync(join(__dirname, '..', 'state', 'fixtures', 'stored-v1.json'), 'utf8'),
);

/** A field's place: the record, then keys and list indexes into it; no keys for the whole record. */
interface Damage {
  record: RecordKey;
  path: (string | number)[];
  /**
   * Set the value there, drop the field, or give the record there a field it does not know.
   * On a whole record: its text becomes the value's, goes, or is cut short.
   */
  op: { set: unknown } | 'drop' | 'extra';
}

/** A record whose own key is `__proto__`, as JSON.parse makes one. */
const protoKeyed = (): unknown => JSON.parse('{"__proto__":{"polluted":1},"x":1}');

// What stored fields were found holding, and what a hand edit or another build may leave.
const oddValues: unknown[] = [
  null,
  true,
  false,
  0,
  -1,
  1e300,
  -1e300,
  3e9,
  -3e9,
  0.5,
  2 ** 31,
  8.64e15 + 1,
  '',
  'x',
  '2026-13-45',
  'constructor',
  'toString',
  '__proto__',
  'hasOwnProperty',
  'javascript:alert(1)',
  'x'.repeat(5000),
  [],
  [null],
  [1, 'x', {}, [], true],
  [{}],
  {},
  { constructor: 1, toString: 'x' },
  { id: 5, text: null, start: 'x', url: 1 },
];

/** The page's fake now: stored instants near it wake the reminders. */
const now = Date.parse('2026-01-01T02:00:00Z');

const oddValue: fc.Arbitrary<unknown> = fc.oneof(
  { weight: 6, arbitrary: fc.constantFrom(...oddValues) },
  { weight: 1, arbitrary: fc.constant(null).map(protoKeyed) },
  { weight: 1, arbitrary: fc.integer({ min: -3_600_000, max: 3_600_000 }).map((d) => now + d) },
  { weight: 2, arbitrary: fc.jsonValue({ maxDepth: 2 }) },
);

/** Every place in a record worth damaging: its fields, and below them record fields, list entries and their fields. */
function placesIn(value: unknown, path: (string | number)[] = []): (string | number)[][] {
  const here = path.length > 0 ? [path] : [];
  if (path.length >= 4 || value === null || typeof value !== 'object') return here;
  const entries: [string | number, unknown][] = Array.isArray(value) ? value.map((v, i) => [i, v]) : Object.entries(value);
  return [...here, ...entries.flatMap(([k, v]) => placesIn(v, [...path, k]))];
}

function applyDamage(records: Record<RecordKey, Fields>, d: Damage): void {
  let parent: unknown = records[d.record];
  for (const step of d.path.slice(0, -1)) {
    if (parent === null || typeof parent !== 'object') return;
    parent = (parent as Fields)[step as string];
  }
  if (parent === null || typeof parent !== 'object') return;
  const last = d.path[d.path.length - 1]!;
  const target = parent as Fields;
  if (d.op === 'drop') {
    if (Array.isArray(target)) target.splice(last as number, 1);
    else delete target[last as string];
  } else if (d.op === 'extra') {
    const here = target[last as string];
    if (here && typeof here === 'object' && !Array.isArray(here)) Object.assign(here, { zz: 1, constructor: 'x' });
    else if (Array.isArray(here)) here.push({ zz: 1 });
  } else {
    // A copy, so no run changes the shared odd values; own property even for "__proto__", as a parsed record holds it.
    const value: unknown = d.op.set === undefined ? undefined : JSON.parse(JSON.stringify(d.op.set));
    Object.defineProperty(target, last, { value, enumerable: true, writable: true, configurable: true });
  }
}

let places: Record<RecordKey, (string | number)[][]>;
let damages: fc.Arbitrary<Damage[]>;

beforeAll(async () => {
  await loadViews();
  freshPage('en');
  // The fixture's places, and every field the defaults have that the fixture leaves out.
  const fixture = { [settingsKey]: JSON.parse(stored[settingsKey]!), [dataKey]: JSON.parse(stored[dataKey]!) };
  const defaults = { [settingsKey]: makeDefaultSettings(), [dataKey]: defaultUserData() };
  const placesOf = (key: RecordKey) => {
    // The empty place is the whole record.
    const all = [[], ...placesIn(fixture[key]), ...placesIn(defaults[key]).filter((p) => p.length === 1)];
    return [...new Map(all.map((p) => [JSON.stringify(p), p])).values()];
  };
  places = { [settingsKey]: placesOf(settingsKey), [dataKey]: placesOf(dataKey) } as Record<RecordKey, (string | number)[][]>;
  const damage = (record: RecordKey): fc.Arbitrary<Damage> =>
    fc.record({
      record: fc.constant(record),
      path: fc.constantFrom(...places[record]),
      op: fc.oneof(
        { weight: 8, arbitrary: oddValue.map((set) => ({ set })) },
        { weight: 1, arbitrary: fc.constant('drop' as const) },
        { weight: 1, arbitrary: fc.constant('extra' as const) },
      ),
    });
  damages = fc.array(fc.oneof(damage(settingsKey), damage(dataKey)), { minLength: 1, maxLength: 4 });
});

let root: HTMLElement | undefined;
let logged: string[];

beforeEach(() => {
  offlineFetch();
});

afterEach(() => {
  vi.useRealTimers();
  connectBridge({});
});

function unmount(): void {
  if (!root) return;
  act(() => render(null, root!));
  root.remove();
  root = undefined;
}

async function advance(ms: number): Promise<void> {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

/** What a part shows, or why it falls short. */
function problemIn(where: string, el: Element | null): string | undefined {
  if (!el) return `${where}: not shown`;
  if (el.querySelector('.part-failed')) return `${where}: "${el.querySelector('.part-failed')!.textContent}"`;
  if ((el.textContent ?? '').trim() === '') return `${where}: blank`;
  return undefined;
}

/** Starts the page on the damaged records and walks it; answers what went wrong, empty when nothing. */
async function walk(list: Damage[], lang: Lang): Promise<string[]> {
  const records = { [settingsKey]: JSON.parse(stored[settingsKey]!), [dataKey]: JSON.parse(stored[dataKey]!) } as Record<
    RecordKey,
    Fields
  >;
  for (const d of list) if (d.path.length > 0) applyDamage(records, d);
  const texts: Record<string, string> = {};
  for (const key of [settingsKey, dataKey] as RecordKey[]) {
    // The last damage to a whole record wins: gone, cut short, or another value altogether.
    const whole = list.filter((d) => d.record === key && d.path.length === 0).pop()?.op;
    const text = JSON.stringify(records[key]);
    if (whole === undefined) texts[key] = text;
    else if (whole === 'extra') texts[key] = text.slice(0, text.length >> 1);
    else if (whole !== 'drop') texts[key] = JSON.stringify(whole.set) ?? '';
  }
  const mem = memoryStorage(texts);
  const host: MockBridge = createMockBridge('linux');
  // A price for every symbol asked, far up at first and far down later, so the stored watch list
  // shows in full and the stored price alerts fire.
  let answers = 0;
  host.answer('fetch_quotes', ({ symbols }) => {
    const price = answers++ === 0 ? 1e6 : 0.5;
    return symbols.map((symbol) => ({ symbol, name: symbol, price, prevClose: 100, change: price - 100, changePct: price - 1, currency: 'IDR', spark: [100, price], ts: now }));
  });
  vi.useFakeTimers({ now });
  resetCursorHubForTests();
  const problems: string[] = [];
  const look = (where: string, el: Element | null) => {
    const p = problemIn(where, el);
    if (p) problems.push(p);
  };
  try {
    freshPage(lang, mem.get, { __NIMBARA__: host });
    root = document.createElement('div');
    document.body.append(root);
    act(() => render(<App />, root!));
    await advance(0);
    look('closed island', root.querySelector('.l-closed'));
    // The stored reminders and price alerts that fired at start.
    if (uiStore.get().alerts.length > 0) look('peek card', root.querySelector('.l-peek'));
    const views = [...features().filter((f) => f.view).map((f) => f.id), 'settings'];
    for (const view of views) {
      act(() => uiStore.set({ mode: 'open', view }));
      await advance(1500);
      look(`view ${view}`, root.querySelector('.open .view'));
      if (view === 'home') for (const card of root.querySelectorAll('.open .bento > *')) look(`home card ${card.className}`, card);
      if (view === 'settings') continue;
      // A view's own tabs (the tools, the sports tables) show fields the first one does not.
      const tabCount = root.querySelectorAll('.open .view .seg > button').length;
      for (let i = 0; i < tabCount; i++) {
        const tab = root.querySelectorAll<HTMLElement>('.open .view .seg > button')[i];
        if (!tab) break;
        act(() => tab.click());
        await advance(500);
        look(`view ${view}, tab ${tab.textContent}`, root.querySelector('.open .view'));
      }
    }
    for (const tab of settingsTabs()) {
      act(() => uiStore.set({ mode: 'open', view: 'settings', settingsTab: tab.id }));
      await advance(500);
      look(`settings tab ${tab.id}`, root.querySelector('.st-body'));
    }
    act(() => uiStore.set({ mode: 'closed' }));
    await advance(1000);
    look('closed island', root.querySelector('.l-closed'));
    // Every slot of the rotation on its own, on what the records hold.
    const rotation = settingsStore.get().slots;
    for (const slot of features().flatMap((f) => (f.slot ? [f.slot.id] : []))) {
      act(() => settingsStore.set({ slots: [slot] }));
      await advance(500);
      look(`closed slot ${slot}`, root.querySelector('.l-closed'));
    }
    act(() => settingsStore.set({ slots: rotation }));

    // Ten idle seconds, closed: the periodic requests only, none spinning.
    const before = host.calls.length;
    await advance(10_000);
    const idle = host.calls.slice(before).map((c) => c.cmd);
    if (idle.length >= 30) problems.push(`${idle.length} host calls in ten idle seconds: ${[...new Set(idle)].join(', ')}`);
  } catch (err) {
    problems.push(`threw: ${err instanceof Error ? (err.stack ?? err.message) : String(err)}`);
  } finally {
    try {
      unmount();
    } catch (err) {
      problems.push(`unmounting threw: ${String(err)}`);
    }
    vi.useRealTimers();
  }
  // A record damaged whole into something that is no record is kept aside, and saying so is the point.
  const setAside = (line: string) => list.some((d) => d.path.length === 0) && /^logged \[load nimbara\.\w+\.v1\] could not be read/.test(line);
  problems.push(...logged.filter((line) => !setAside(line)));
  logged.length = 0;
  return problems;
}

describe('any stored records', () => {
  it('start the page and render every view, tab and the closed island without a failure', { timeout: 240_000 }, async () => {
    logged = [];
    // Whatever the page contained (a render, a timer, a wiring item) it wrote to the debug log.
    vi.spyOn(console, 'warn').mockImplementation((where: unknown, err: unknown) => {
      logged.push(`logged ${String(where)} ${err instanceof Error ? err.message : String(err)}`);
    });
    const seed = process.env.ANYSTORED_SEED ? Number(process.env.ANYSTORED_SEED) : undefined;
    const path = process.env.ANYSTORED_PATH || undefined;
    const details = await fc.check(
      fc.asyncProperty(damages, fc.constantFrom<Lang>('en', 'id'), async (list, lang) => {
        const problems = await walk(list, lang);
        expect(problems, JSON.stringify(list)).toEqual([]);
      }),
      { numRuns: Number(process.env.ANYSTORED_RUNS) || 50, seed, path, endOnFailure: !!path, verbose: 1 },
    );
    if (details.failed) {
      const replay = `ANYSTORED_SEED=${details.seed} ANYSTORED_PATH=${details.counterexamplePath ?? ''} npx vitest run ui/app/anyStored.test.tsx`;
      throw new Error(`${fc.defaultReportMessage(details)}\nReplay: ${replay}`);
    }
  });
});
