// Time-stamped lyrics: the LRC text a lyrics service sends, read into lines,
// and the choice of the line being sung at a playback position.
import type { LyricLine } from '../state/records';

// Minutes of one or two digits, seconds of exactly two, an optional fraction
// after "." or ":"; three minute digits are no tag at all.
const timeTag = /\[(\d{1,2}):(\d{2})(?:[.:](\d{1,3}))?\]/g;
const anyTag = /\[[^\]]*\]/g;

/**
 * The most lines one text gives, the most times one line is sung, and the most
 * UTF-16 units of a line read, its tags included. A long song has a few
 * hundred lines of well under a hundred characters and a chorus a handful of
 * tags; a lyrics answer within its byte cap could otherwise hold hundreds of
 * thousands of either, or one line of megabytes that takes the page seconds
 * to lay out.
 */
export const maxLyricLines = 2000;
export const maxTagsPerLine = 32;
export const maxLineLength = 1000;

/**
 * The lines of an LRC text sorted by time; a line with two tags is sung twice.
 * Past `maxTagsPerLine` tags a line's further times are dropped, past
 * `maxLineLength` the rest of a line is not read, and past `maxLyricLines`
 * lines the rest of the text is not read.
 */
export function parseLrc(text: string): LyricLine[] {
  const out: LyricLine[] = [];
  for (const line of textLines(text)) {
    const times: number[] = [];
    for (const m of line.matchAll(timeTag)) {
      const fraction = m[3] ? Number(m[3]) / 10 ** m[3].length : 0;
      times.push(Number(m[1]) * 60 + Number(m[2]) + fraction);
      if (times.length === maxTagsPerLine) break;
    }
    if (times.length === 0) continue;
    const words = line.replace(anyTag, '').trim();
    for (const t of times.slice(0, maxLyricLines - out.length)) out.push({ t, text: words });
    if (out.length === maxLyricLines) break;
  }
  // Array sort is stable, so lines with equal times keep the order they came in.
  return out.sort((a, b) => a.t - b.t);
}

/** Untimed lyrics as they are shown: the first `maxLyricLines` lines, each cut like a timed one. */
export function boundedPlain(text: string): string {
  const lines: string[] = [];
  for (const line of textLines(text)) {
    lines.push(line);
    if (lines.length === maxLyricLines) break;
  }
  return lines.join('\n');
}

/**
 * The lines of `text` split at "\n" with an optional "\r" before it, one at a
 * time, each cut at `maxLineLength` (never between the halves of a surrogate pair).
 */
function* textLines(text: string): Generator<string> {
  for (let from = 0; from <= text.length; ) {
    const feed = text.indexOf('\n', from);
    const next = feed < 0 ? text.length : feed;
    const end = next > from && text[next - 1] === '\r' ? next - 1 : next;
    let stop = Math.min(end, from + maxLineLength);
    if (stop < end && /[\uD800-\uDBFF]/.test(text[stop - 1] ?? '')) stop--;
    yield text.slice(from, stop);
    from = next + 1;
  }
}

/** The last line whose time is at most `seconds + lead`, or -1 before the first. */
export function findLyricLine(lines: readonly LyricLine[], seconds: number, lead = 0): number {
  const at = seconds + lead;
  let lo = 0;
  let hi = lines.length;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if ((lines[mid]?.t ?? Infinity) <= at) lo = mid + 1;
    else hi = mid;
  }
  return lo - 1;
}
