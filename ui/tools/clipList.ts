// How the clipboard history shows its entries.
import type { ClipEntry } from './records';

export const clipPreviewChars = 160;

/**
 * The first `max` UTF-16 units of `text`, one fewer when the cut would fall
 * between the two halves of a surrogate pair: half an emoji shows as a box.
 */
export function clipPreview(text: string, max = clipPreviewChars): string {
  if (text.length <= max) return text;
  const last = text.charCodeAt(max - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? max - 1 : max);
}

/** Pinned entries first, each group in stored order. */
export function orderClips(clips: readonly ClipEntry[]): ClipEntry[] {
  return [...clips].sort((a, b) => Number(!!b.pinned) - Number(!!a.pinned));
}

/** The history with `entry` (as read from it) pinned or unpinned. */
export function togglePin(clips: readonly ClipEntry[], entry: ClipEntry): ClipEntry[] {
  return clips.map((c) => (c === entry ? { ...c, pinned: !c.pinned } : c));
}
