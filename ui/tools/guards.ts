// Stored lists come back from local storage as whatever was written there, by
// an older build or by hand. Readers keep the well-formed elements and drop
// the rest, so one bad element never empties a whole panel.
import type { DeckButton } from '../state/records';
import type { ClipEntry, ShelfItem } from './records';

type Fields = Record<string, unknown>;

function isObject(v: unknown): v is Fields {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const isString = (v: unknown): v is string => typeof v === 'string';
const isTime = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);

export function isClipEntry(v: unknown): v is ClipEntry {
  return isObject(v) && isString(v.text) && isTime(v.at) && (v.pinned === undefined || typeof v.pinned === 'boolean');
}

export function isShelfItem(v: unknown): v is ShelfItem {
  return isObject(v) && isString(v.path) && isString(v.name) && isTime(v.addedAt);
}

export function isDeckButton(v: unknown): v is DeckButton {
  return isObject(v) && isString(v.id) && isString(v.label) && isString(v.icon) && isString(v.kind) && isString(v.value);
}

/** The elements of `list` that pass `guard`; anything but an array reads as empty. */
export function listOf<T>(list: unknown, guard: (v: unknown) => v is T): T[] {
  return Array.isArray(list) ? list.filter(guard) : [];
}
