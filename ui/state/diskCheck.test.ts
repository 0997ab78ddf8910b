// The engine takes every write into memory and fails later on a full or
// read-only disk; the host's word on the data folder is what tells the user.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, hostAnswers, memoryStorage } from '../app/testSupport';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { checkDiskAtStart, diskRecheckMs, type DiskRoom } from './diskCheck';
import { dataStore, settingsStore, uiStore } from './stores';

let host: MockBridge;
let room: DiskRoom;
let mem: ReturnType<typeof memoryStorage>;

const shown = () => uiStore.get().alerts.filter((a) => a.key === 'save-disk').map((a) => a.title);
const asked = () =>
  host.calls.filter((c) => c.cmd === 'storage_check' || c.cmd === 'storage_landed').map((c) => (c.args as { chars: number }).chars);
const answers = hostAnswers;

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => {});
  host = createMockBridge('linux');
  room = 'ok';
  host.answer('storage_check', () => room);
  host.answer('storage_landed', () => room);
  mem = memoryStorage();
  freshPage('en', mem.get, { __NIMBARA__: host });
  host.calls.length = 0;
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('a write the disk does not take', () => {
  it('is told at once, written again once there is room, and the alert then goes', async () => {
    room = 'full';
    dataStore.set({ notes: 'a' });
    vi.advanceTimersByTime(150);
    await answers();
    const text = mem.data.get('nimbara.data.v1')!;
    expect(asked()).toEqual([text.length]);
    expect(shown()).toEqual(['Storage is full: the latest changes were not saved.']);

    // Still full: looked at again, nothing written, one alert.
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    expect(mem.writes).toHaveLength(1);
    expect(shown()).toHaveLength(1);

    room = 'ok';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    // The engine holds this very text already: only a different one makes it write.
    expect(mem.writes.map(([, v]) => v)).toEqual([text, `${text} `]);
    expect(JSON.parse(mem.data.get('nimbara.data.v1')!)).toMatchObject({ notes: 'a' });
    expect(shown()).toEqual([]);
    vi.advanceTimersByTime(diskRecheckMs * 3);
    await answers();
    expect(mem.writes).toHaveLength(2);
  });

  it('says which trouble it is, in the page language, and keeps one alert for both records', async () => {
    room = 'read-only';
    settingsStore.set({ sound: false });
    dataStore.set({ notes: 'b' });
    vi.advanceTimersByTime(150);
    await answers();
    expect(shown()).toEqual(['Saving failed: the data folder is read-only, changes are not saved.']);
    room = 'failed';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    expect(shown()).toEqual(['Saving failed: the latest changes were not saved.']);
    room = 'ok';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    expect(shown()).toEqual([]);
    expect(mem.writes.map(([k]) => k).sort()).toEqual(['nimbara.data.v1', 'nimbara.data.v1', 'nimbara.settings.v1', 'nimbara.settings.v1']);
  });
});

describe('what the host says of a write', () => {
  /** Each landing check waits for the test's word. */
  const pending: ((room: string) => void)[] = [];
  beforeEach(() => {
    pending.length = 0;
    host.answer('storage_landed', () => new Promise((resolve) => pending.push(resolve as (room: string) => void)));
  });

  it.each([
    // The older, bigger write's answer comes last: only the newest write of a record decides.
    ['a stale answer after the newest', ['full', 'ok'], [1, 0], [], 0],
    ['the newest answer after a stale one', ['full', 'ok'], [0, 1], [], 0],
    ['the newest write refused', ['ok', 'full'], [0, 1], ['Storage is full: the latest changes were not saved.'], 1],
    // Room, but the engine's files were not written after the change: told, and written again.
    ['room but nothing written', ['unwritten', 'unwritten'], [0, 1], ['Saving failed: the latest changes were not saved.'], 1],
  ] as const)('%s', async (_, answers_, order, alerts, rechecks) => {
    dataStore.set({ notes: 'a much longer note than the next one' });
    vi.advanceTimersByTime(150);
    dataStore.set({ notes: 'short' });
    vi.advanceTimersByTime(150);
    expect(pending).toHaveLength(2);
    for (const i of order) pending[i]!(answers_[i]);
    await answers();
    expect(shown()).toEqual(alerts);
    host.calls.length = 0;
    room = 'ok';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    // Looked at again only for the newest write, and written again.
    expect(asked().length).toBe(rechecks * 2);
    if (rechecks) expect(mem.writes.at(-1)![1]).toBe(`${JSON.stringify(dataStore.get())} `);
  });
});

describe('a read-only data folder at start', () => {
  it('is told before anything is written, until the folder takes writes', async () => {
    room = 'read-only';
    checkDiskAtStart();
    await answers();
    expect(asked()).toEqual([0]);
    expect(shown()).toEqual(['Saving failed: the data folder is read-only, changes are not saved.']);
    room = 'ok';
    vi.advanceTimersByTime(diskRecheckMs);
    await answers();
    expect(shown()).toEqual([]);
    expect(mem.writes).toEqual([]);
  });

  it('asks nothing in the browser preview, and a full disk at start waits for a write', async () => {
    freshPage('en', mem.get, {});
    host.calls.length = 0;
    checkDiskAtStart();
    await answers();
    expect(host.calls).toEqual([]);
    freshPage('en', mem.get, { __NIMBARA__: host });
    room = 'full';
    checkDiskAtStart();
    await answers();
    expect(shown()).toEqual([]);
  });
});
