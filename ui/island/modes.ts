// Which mode the island shows and in which colour its edge glows, derived from
// the settings and the desktop's state.
import type { SysStats } from '../host/contract';
import type { Alert, AlertTone, Align, OverlapMode, Size, WatchItem } from '../state/records';
import type { Quote } from '../host/contract';
import { quoteOf } from '../state/live';
import { pillSizes, type IslandMode } from './sizes';

export const shrinkDelayMs = 460;
export const openDelayMs = 120;
export const closeDelayMs = 520;
export const blurCloseDelayMs = 250;

/** The right end of a tab strip counts this much wider: tabs sit a little inside it. */
const tabMarginPx = 44;

export interface OverlapInput {
  overlapMode: OverlapMode;
  overlapSmart: boolean;
  overlapApps: readonly string[];
  size: Size;
  align: Align;
  /** Null until the first sample: everything counts as false, 0 or "". */
  sys: SysStats | null;
  screenWidth: number;
}

/** Whether the browser's tab strip reaches under the closed island. */
export function tabsReach(input: OverlapInput): boolean {
  const { sys } = input;
  if (!input.overlapSmart || !sys?.tabKnown) return true;
  const width = Math.max(1, input.screenWidth);
  const share = (pillSizes[input.size].closed.w + 16) / width;
  let from: number;
  let to: number;
  if (input.align === 'left') [from, to] = [0, share];
  else if (input.align === 'right') [from, to] = [1 - share, 1];
  else [from, to] = [0.5 - share / 2, 0.5 + share / 2];
  return sys.tabRight + tabMarginPx / width > from && sys.tabLeft < to;
}

/** Whether the application in front may push the island down to the thin line. */
export function canShrink(input: OverlapInput): boolean {
  if (input.overlapMode === 'all') return true;
  if (input.overlapMode !== 'apps') return false;
  const app = input.sys?.fgApp ?? '';
  return input.overlapApps.includes(app) && tabsReach(input);
}

/** The mode the pill shows: open wins, then a queued alert, then the thin line. */
export function wantedMode(mode: 'closed' | 'open', alertCount: number, shrink: boolean, covering: boolean): IslandMode {
  if (mode === 'open') return 'open';
  if (alertCount > 0) return 'peek';
  return shrink && covering ? 'thin' : 'closed';
}

const toneColours: Partial<Record<AlertTone, string>> = {
  up: 'var(--up)',
  down: 'var(--down)',
  warn: 'var(--warn)',
  gold: 'var(--gold)',
};

export interface EdgeInput {
  alert: Alert | undefined;
  playing: boolean;
  artColor: string | null;
  watch: readonly WatchItem[];
  quotes: Readonly<Record<string, Quote>>;
}

/** The island's context colour: alert tone, then cover colour, then the pinned market's direction. */
export function edgeColor({ alert, playing, artColor, watch, quotes }: EdgeInput): string {
  const tone = alert?.tone;
  const fromTone = tone ? toneColours[tone] : undefined;
  if (fromTone) return fromTone;
  if (artColor && (tone === 'music' || playing)) return artColor;
  const pinned = watch.find((w) => w.pinned);
  const quote = pinned ? quoteOf(quotes, pinned.symbol) : undefined;
  if (quote) {
    if (quote.changePct > 0.005) return 'var(--up)';
    if (quote.changePct < -0.005) return 'var(--down)';
  }
  return 'var(--accent)';
}
