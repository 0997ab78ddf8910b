// A data folder holding records the page could not read (a full or read-only
// folder at start): nothing is written over them, the user is told why the
// island looks new, and the page loads again once the disk takes writes.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { hostAnswers, memoryStorage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { setPageLanguage } from '../i18n/language';
import type { NewAlert } from './alerts';
import { diskRecheckMs, type DiskRoom } from './diskCheck';
import { holdUntilReadable } from './readable';
import { createStore } from './store';

let host: MockBridge;
let room: DiskRoom;
let held: boolean;
let pushed: NewAlert[];
const sink = { push: (a: NewAlert) => (pushed.push(a), 'a1'), dismiss: () => {} };
const answers = hostAnswers;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  host = createMockBridge('linux');
  room = 'full';
  held = true;
  pushed = [];
  host.answer('storage_held', () => held);
  host.answer('storage_check', () => room);
  connectBridge({ __NIMBARA__: host });
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  connectBridge({});
});

describe('a page that sees no record at start', () => {
  it.each([
    ['en', 'The saved data cannot be read while the disk is full or read-only.'],
    ['id', 'Data tersimpan tidak dapat dibaca selama disk penuh atau hanya bisa dibaca.'],
  ] as const)('writes nothing over what the folder holds, says so (%s), and loads again once there is room', async (lang, title) => {
    setPageLanguage(lang);
    const mem = memoryStorage();
    const reload = vi.fn();
    holdUntilReadable(mem.get, sink, reload);
    const store = createStore({ notes: '' }, 'nimbara.data.v1', undefined, { storage: mem.get });
    store.set({ notes: 'made from defaults' });
    vi.advanceTimersByTime(150);
    await answers();
    expect(pushed.map((a) => [a.title, a.ttl])).toEqual([[title, 0]]);
    vi.advanceTimersByTime(diskRecheckMs * 3);
    await answers();
    expect(reload).not.toHaveBeenCalled();
    room = 'ok';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    expect(reload).toHaveBeenCalledTimes(1);
    // Not even the page about to go writes.
    vi.advanceTimersByTime(diskRecheckMs * 3);
    await answers();
    expect(mem.writes).toEqual([]);
    expect(reload).toHaveBeenCalledTimes(1);
  });

  it.each([
    ['a first run: the folder holds nothing', memoryStorage(), false, 1],
    ['a host that cannot tell', memoryStorage(), null, 1],
    ['records seen: no question asked', memoryStorage({ 'nimbara.data.v1': '{}' }), true, 1],
  ])('%s writes as always', async (_, mem, answer, writes) => {
    if (answer === null) host.fail('storage_held', 'Perintah tidak dikenal: storage_held');
    else held = answer;
    holdUntilReadable(mem.get, sink, vi.fn());
    const store = createStore({ notes: '' }, 'nimbara.data.v1', undefined, { storage: mem.get });
    store.set({ notes: 'new' });
    await answers();
    vi.advanceTimersByTime(150);
    expect(mem.writes).toHaveLength(writes);
    expect(pushed).toEqual([]);
  });
});
