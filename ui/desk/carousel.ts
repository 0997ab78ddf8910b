// Which slot the closed island shows: a running focus timer, then a playing
// song (when it has priority), then the chosen slots in turn, then the clock.
import type { MediaInfo } from '../host/contract';

export type SlotId = 'market' | 'music' | 'prayer' | 'calendar' | 'clock' | 'focus';

export interface SlotInputs {
  /** The focus timer's phase; anything but "idle" holds the focus slot. */
  phase: string;
  musicPriority: boolean;
  media: Pick<MediaInfo, 'hasSession' | 'title' | 'playing'> | null;
  slots: readonly string[];
  tick: number;
  /** Whether a timed event lies within the next 12 hours. */
  hasEvent: boolean;
  /** Whether the page has a widget for the slot; slots of features not built in are skipped. */
  available: (id: SlotId) => boolean;
}

export const minSlotSeconds = 2;
const defaultSlotSeconds = 6;

/** The rotation period; a stored value that is not a number falls back to the default. */
export function rotationMs(slotSeconds: unknown): number {
  const s = typeof slotSeconds === 'number' && Number.isFinite(slotSeconds) ? slotSeconds : defaultSlotSeconds;
  return Math.max(minSlotSeconds, s) * 1000;
}

const knownSlots = new Set<string>(['market', 'music', 'prayer', 'calendar', 'clock']);

export function chooseSlot(x: SlotInputs): SlotId {
  if (x.phase !== 'idle' && x.available('focus')) return 'focus';
  const slots = Array.isArray(x.slots) ? x.slots : [];
  const hasTrack = !!x.media?.hasSession && !!x.media.title;
  const music = slots.includes('music') && x.available('music');
  if (x.musicPriority && music && x.media?.playing && x.media.title) return 'music';
  const eligible = slots.filter((id): id is SlotId => {
    if (!knownSlots.has(id) || !x.available(id as SlotId)) return false;
    if (id === 'music') return hasTrack;
    if (id === 'calendar') return x.hasEvent;
    return true;
  });
  const n = eligible.length;
  return n > 0 ? (eligible[((x.tick % n) + n) % n] as SlotId) : 'clock';
}
