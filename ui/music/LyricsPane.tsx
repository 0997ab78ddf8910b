// The music view's right-hand column: the lyrics with the sung line lit and
// kept in the middle, a click on a line seeking there, and the user's offset.
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';
import { localize } from '../i18n/language';
import { Empty } from '../kit/primitives';
import type { LyricsState } from '../state/records';
import { findLyricLine, maxLyricLines } from './lrc';
import { mediaSeek } from './mediaControl';

/** The view reads the line this far ahead, so it lights as it is sung, not after. */
export const viewLead = 0.15;

export function offsetText(offset: number): string {
  return `${offset >= 0 ? '+' : ''}${offset.toFixed(1)}s`;
}

/** Where a click on a line timed at `t` seconds seeks to, in ms. */
export function lineSeekMs(t: number): number {
  return Math.max(0, (t - 0.05) * 1000);
}

/**
 * Lines drawn on each side of the sung one: far more than the list shows, and
 * few enough that a song of thousands of lines costs the page no more than a
 * short one. The rest are drawn as the song reaches them.
 */
export const linesAround = 40;

/** The part of `count` lines drawn while line `current` (-1: none yet) is sung. */
export function shownLines(count: number, current: number): { from: number; to: number } {
  const from = Math.max(0, Math.min(current, count - 1 - linesAround) - linesAround);
  return { from, to: Math.min(count, from + 2 * linesAround + 1) };
}

interface Props {
  lyrics: LyricsState | null;
  seconds: number;
  offset: number;
  onOffset: (offset: number) => void;
}

export function LyricsPane({ lyrics, seconds, offset, onOffset }: Props) {
  const lines = lyrics?.lines ?? null;
  const plain = lyrics?.plain ?? null;
  const loading = lyrics?.loading ?? false;
  const current = lines ? findLyricLine(lines, seconds, offset + viewLead) : -1;
  const { from, to } = shownLines(lines?.length ?? 0, current);
  const list = useRef<HTMLDivElement>(null);
  // A line that stays drawn and where it stood, so lines dropped or added
  // above it do not make the list jump.
  const anchor = useRef<{ index: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const box = list.current;
    const kept = anchor.current;
    const line = (index: number) => box?.children[index - from] as HTMLElement | undefined;
    const was = kept && line(kept.index);
    if (box && kept && was) box.scrollTop += was.offsetTop - kept.top;
    const index = Math.max(current, from);
    const now = line(index);
    anchor.current = now ? { index, top: now.offsetTop } : null;
  }, [from, lines]);

  useEffect(() => {
    const box = list.current;
    const line = current >= 0 ? (box?.children[current - from] as HTMLElement | undefined) : undefined;
    if (!box || !line) return;
    const top = line.offsetTop - box.clientHeight / 2 + line.offsetHeight / 2;
    box.scrollTo?.({ top, behavior: 'smooth' });
  }, [current, lines]);

  let header = '';
  if (loading) header = localize('Mencari lirik…');
  else if (lines) header = localize('Lirik tersinkron · LRCLIB');
  else if (plain) header = localize('Lirik (tanpa waktu)');

  const later = localize('Lirik lebih lambat');
  const earlier = localize('Lirik lebih cepat');
  return (
    <div class="lyrics">
      <div class="ly-head">
        <span class="dim small">{header}</span>
        {lines && (
          <span class="ly-offset">
            <button type="button" class="btn sm" title={later} aria-label={later} onClick={() => onOffset(offset - 0.5)}>
              {'\u2212'}
            </button>
            <span class="num">{offsetText(offset)}</span>
            <button type="button" class="btn sm" title={earlier} aria-label={earlier} onClick={() => onOffset(offset + 0.5)}>
              +
            </button>
          </span>
        )}
      </div>
      {lines ? (
        <div class="ly-list" ref={list}>
          {lines.slice(from, to).map((line, at) => {
            const i = from + at;
            return (
              <p
                key={i}
                dir="auto"
                class={i === current ? 'ly on' : i < current ? 'ly past' : 'ly'}
                onClick={() => void mediaSeek(lineSeekMs(line.t))}
              >
                {line.text || '♪'}
              </p>
            );
          })}
        </div>
      ) : plain ? (
        <div class="ly-list">
          {plain.split('\n', maxLyricLines).map((text, i) => (
            <p key={i} class="ly plain" dir="auto">
              {text || '\u00a0'}
            </p>
          ))}
        </div>
      ) : loading ? (
        <div class="ly-list" />
      ) : (
        <Empty icon="note">{localize('Lirik tidak ditemukan untuk lagu ini')}</Empty>
      )}
    </div>
  );
}
