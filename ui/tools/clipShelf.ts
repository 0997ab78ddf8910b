// The rules behind two host events on the user's own data: copied texts
// and files dropped on the window. Pure, so the list rules can be tested alone.
import { isClipEntry, isShelfItem, listOf } from './guards';
import type { ClipEntry, ShelfItem } from './records';

export const unpinnedClipLimit = 29;
export const shelfLimit = 60;

/** The clipboard history after `text` was copied: newest, then pinned, then the older unpinned ones. */
export function addClipEntry(clips: readonly ClipEntry[], text: string, now: number): ClipEntry[] {
  const rest = listOf(clips, isClipEntry).filter((c) => c.text !== text);
  const pinned = rest.filter((c) => c.pinned);
  const unpinned = rest.filter((c) => !c.pinned).slice(0, unpinnedClipLimit);
  return [{ text, at: now }, ...pinned, ...unpinned];
}

/** The file name shown for a dropped path; either separator counts, since paths may come from any system. */
export function shelfName(path: string): string {
  const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  const name = path.slice(cut + 1);
  return name === '' ? path : name;
}

/** The shelf after a drop: the dropped paths first, in drop order, then the old items not dropped again. */
export function dropOnShelf(shelf: readonly ShelfItem[], paths: readonly string[], now: number): ShelfItem[] {
  const dropped = new Set(paths);
  const added = paths.map((path) => ({ path, name: shelfName(path), addedAt: now }));
  const kept = listOf(shelf, isShelfItem).filter((item) => !dropped.has(item.path));
  return [...added, ...kept].slice(0, shelfLimit);
}
