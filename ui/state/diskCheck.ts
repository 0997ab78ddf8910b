// Whether the page's records reach the disk. The web engine takes every write
// into memory and puts it on disk about half a second later; when that fails (a
// full or read-only disk) `setItem` has long returned and the page is never
// told. The host knows the data folder, so after each write the page asks it
// whether the engine's files were written since and the disk has room for it.
// A record the disk did not take is written again once it has room, and until
// then one lasting alert says so. Only a record's newest write counts: answers
// of the host's pool may come back out of order.
import { invokeStrict, isDesktop } from '../host/bridge';
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import { repeat } from '../kit/timers';
import type { AlertSink } from './alerts';

export type DiskRoom = 'ok' | 'full' | 'read-only' | 'failed';
/** What the host says of a write: its room, or 'unwritten' when there is room but the engine's files were not written after it. */
type Landing = DiskRoom | 'unwritten';

/** How often the room is looked at again while a record waits for it. */
export const diskRecheckMs = 3000;

/** A write that landed in the engine: its length and a way to write the record again. */
export interface LandedWrite {
  chars: number;
  rewrite: () => void;
}

// Records the disk did not take, each with its latest write.
const waiting = new Map<string, LandedWrite>();
// Each record's newest write; the answer of an older one is stale.
const newest = new Map<string, LandedWrite>();
let alerts: AlertSink | undefined;
// A data folder found read-only at start, before anything was written.
let readOnlyAtStart = false;
let shown: { id: string; room: DiskRoom } | undefined;
let stopRechecks: (() => void) | undefined;
let rechecking = false;

export function diskAlertTitle(room: DiskRoom): string {
  if (room === 'full') return localize('Penyimpanan penuh: perubahan terakhir tidak tersimpan.');
  if (room === 'read-only') return localize('Gagal menyimpan: folder data hanya bisa dibaca, perubahan tidak tersimpan.');
  return localize('Gagal menyimpan: perubahan terakhir tidak tersimpan.');
}

/** The host's word on the room for `chars` characters; null when it has none (an older host, a failed call). */
export async function roomFor(chars: number): Promise<DiskRoom | null> {
  const room = await ask('storage_check', chars);
  return room === 'unwritten' ? null : room;
}

async function ask(cmd: 'storage_check' | 'storage_landed', chars: number): Promise<Landing | null> {
  try {
    const room: unknown = await invokeStrict(cmd, { chars });
    return room === 'ok' || room === 'full' || room === 'read-only' || room === 'failed' || room === 'unwritten' ? room : null;
  } catch {
    return null;
  }
}

function settle(): void {
  if (waiting.size > 0 || readOnlyAtStart) return;
  stopRechecks?.();
  stopRechecks = undefined;
  if (shown) alerts?.dismiss(shown.id);
  shown = undefined;
}

function trouble(room: DiskRoom): void {
  if (shown?.room !== room) {
    if (shown) alerts?.dismiss(shown.id);
    debugLog('save', `the data folder takes no writes: ${room}`);
    const id = alerts?.push({ key: 'save-disk', icon: 'file', tone: 'warn', ttl: 0, title: diskAlertTitle(room) });
    if (id) shown = { room, id };
  }
  stopRechecks ??= repeat(diskRecheckMs, () => void recheck());
}

async function recheck(): Promise<void> {
  if (rechecking) return;
  rechecking = true;
  try {
    const records = [...waiting.values()];
    const room = await roomFor(Math.max(0, ...records.map((r) => r.chars)));
    if (room === null) return;
    if (room !== 'ok') return trouble(room);
    readOnlyAtStart = false;
    // Each write that lands asks again, and takes its record off the list once the disk has it.
    for (const record of records) record.rewrite();
    settle();
  } finally {
    rechecking = false;
  }
}

/** After a write of the record under `key` landed in the engine: asks whether it reached the disk. */
export function checkLandedWrite(key: string, landed: LandedWrite): void {
  if (!isDesktop) return;
  newest.set(key, landed);
  void ask('storage_landed', landed.chars).then((room) => {
    if (room === null || newest.get(key) !== landed) return;
    if (room === 'ok') {
      waiting.delete(key);
      settle();
      return;
    }
    waiting.set(key, landed);
    // Room, but the engine did not put it on disk (the disk was full for a moment): written again at the next look.
    trouble(room === 'unwritten' ? 'failed' : room);
  });
}

/** At page start: a data folder that can take no write at all is told at once. */
export function checkDiskAtStart(): void {
  if (!isDesktop) return;
  void roomFor(0).then((room) => {
    if (room !== 'read-only') return;
    readOnlyAtStart = true;
    trouble(room);
  });
}

/** Forgets every record and alert (a page built again, as tests do); `sink` is the alert queue to tell. */
export function resetDiskCheck(sink?: AlertSink): void {
  alerts = sink;
  stopRechecks?.();
  stopRechecks = undefined;
  waiting.clear();
  newest.clear();
  readOnlyAtStart = false;
  shown = undefined;
  rechecking = false;
}
