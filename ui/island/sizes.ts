// The island's size arithmetic: the pill per size and mode, the room around it
// for shadows, and the window the host is asked for.
import type { Shape, Size } from '../state/records';

export type IslandMode = 'thin' | 'closed' | 'peek' | 'open';

export interface Box {
  w: number;
  h: number;
}

/** Pill width × height in CSS px; thin is derived from closed. */
export const pillSizes: Readonly<Record<Size, Readonly<Record<'closed' | 'peek' | 'open', Box>>>> = {
  s: { closed: { w: 300, h: 32 }, peek: { w: 380, h: 70 }, open: { w: 660, h: 372 } },
  m: { closed: { w: 344, h: 38 }, peek: { w: 430, h: 76 }, open: { w: 780, h: 430 } },
  l: { closed: { w: 392, h: 44 }, peek: { w: 480, h: 84 }, open: { w: 900, h: 490 } },
};

export const thinHeight = 6;
export const floatGapPx = 10;

export const modeRank: Readonly<Record<IslandMode, number>> = { thin: -1, closed: 0, peek: 1, open: 2 };

export function pillSize(size: Size, mode: IslandMode): Box {
  const row = pillSizes[size];
  if (mode === 'thin') return { w: Math.round(row.closed.w * 0.4), h: thinHeight };
  return row[mode];
}

/** Room for the pill's shadow on the left, right and bottom. */
export function pillPad(mode: IslandMode): number {
  return mode === 'open' ? 20 : mode === 'peek' ? 10 : 0;
}

/** Space above a floating pill; the thin line always touches the top edge. */
export function floatGap(shape: Shape, mode: IslandMode): number {
  return shape === 'float' && mode !== 'thin' ? floatGapPx : 0;
}

/** The window that holds the pill of `mode` with its shadow room. */
export function windowSize(shape: Shape, size: Size, mode: IslandMode): Box {
  const pill = pillSize(size, mode);
  const pad = pillPad(mode);
  return { w: pill.w + 2 * pad, h: pill.h + floatGap(shape, mode) + pad };
}
