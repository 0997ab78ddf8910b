// The arithmetic of a long list drawn in blocks: which blocks meet the visible
// part of the list, and how tall the space is that stands for the blocks left
// out. Heights are the ones measured when a block was last drawn; a block never
// drawn is taken to be as tall as the measured ones are on average.

/** Measured heights of a list's blocks, by block; a block never measured has none. */
export type BlockHeights = readonly (number | undefined)[];

/** The height taken for a block that was never measured: the mean of the measured ones, or 0. */
export function guessHeight(heights: BlockHeights): number {
  let sum = 0;
  let n = 0;
  for (const h of heights) {
    if (h === undefined) continue;
    sum += h;
    n++;
  }
  return n > 0 ? sum / n : 0;
}

/**
 * The height of blocks `from` up to `to` (not included) laid one after another with `gap`
 * between them; the gaps on either side of the run stay with its neighbours.
 */
export function runHeight(heights: BlockHeights, from: number, to: number, gap: number, guess: number): number {
  let sum = 0;
  for (let b = from; b < to; b++) sum += heights[b] ?? guess;
  return sum + Math.max(0, to - from - 1) * gap;
}

/**
 * The blocks, of `count`, whose span meets `top`..`bottom` (measured from the first block's top),
 * as `[first, end)`; at least one block when `count` is positive, the nearest one when the span
 * lies beyond the list.
 */
export function blocksMeeting(
  heights: BlockHeights,
  count: number,
  gap: number,
  top: number,
  bottom: number,
): [number, number] {
  if (count <= 0) return [0, 0];
  const guess = guessHeight(heights);
  let first = -1;
  let end = count;
  let y = 0;
  for (let b = 0; b < count; b++) {
    const h = heights[b] ?? guess;
    if (first < 0 && y + h >= top) first = b;
    if (y > bottom) {
      end = b;
      break;
    }
    y += h + gap;
  }
  if (first < 0) first = count - 1;
  return [first, Math.max(end, first + 1)];
}

/** A stretch of a drawn list: one block drawn, or a run of blocks left out. */
export type Segment = { block: number } | { from: number; to: number };

/** The blocks of `count` in order, the drawn ones alone and the others gathered into runs. */
export function segments(count: number, drawn: (block: number) => boolean): Segment[] {
  const out: Segment[] = [];
  let from = -1;
  for (let b = 0; b < count; b++) {
    if (drawn(b)) {
      if (from >= 0) out.push({ from, to: b });
      from = -1;
      out.push({ block: b });
    } else if (from < 0) {
      from = b;
    }
  }
  if (from >= 0) out.push({ from, to: count });
  return out;
}
