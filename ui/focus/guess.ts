// What a line typed in the command box means, worked out again on every
// keystroke: a timer, a web search, a sum, a watch-list symbol or, failing
// all of those, a task.
import { fmtRelativeDay } from '../i18n/format';
import { localize } from '../i18n/language';
import { calcFormat, evalCalc } from './calc';
import { parseDue } from './due';

export type Guess =
  | { kind: 'timer'; minutes: number; hint: string }
  | { kind: 'search'; query: string; hint: string }
  | { kind: 'calc'; value: number; hint: string }
  | { kind: 'market'; symbol: string; hint: string }
  | { kind: 'task'; hint: string };

/** The part of a watch-list entry the box compares; stored entries may be anything. */
export interface WatchName {
  symbol: string;
  label: string;
}

const timerLine = /^(?:timer|alarm)\s+([0-9]+)/i;
const searchLine = /^(?:cari|search|g)\s+([\s\S]+)$/i;
const calcOperator = /[+\-*/^x×÷%]/;
const calcOnly = /^[0-9\s+\-*/^x×÷%().,]+$/;

function calcCandidate(t: string): string | null {
  if (t.startsWith('=')) return t.slice(1);
  return calcOperator.test(t) && calcOnly.test(t) ? t : null;
}

function isWatchName(w: unknown): w is WatchName {
  return typeof w === 'object' && w !== null && typeof (w as WatchName).symbol === 'string' && typeof (w as WatchName).label === 'string';
}

export function guessCommand(text: string, watch: readonly unknown[], now: number = Date.now()): Guess | null {
  const t = text.trim();
  if (t === '') return null;

  const timer = timerLine.exec(t);
  if (timer) {
    const n = timer[1]!;
    return { kind: 'timer', minutes: Number(n), hint: localize('Mulai timer {n} menit', { n }) };
  }

  const search = searchLine.exec(t);
  if (search) {
    const query = search[1]!;
    return { kind: 'search', query, hint: localize('Cari di web: {q}', { q: query }) };
  }

  const candidate = calcCandidate(t);
  const value = candidate === null ? null : evalCalc(candidate);
  if (value !== null) {
    return { kind: 'calc', value, hint: localize('= {r}  ·  Enter untuk menyalin', { r: calcFormat(value) }) };
  }

  const lower = t.toLowerCase();
  const hit = (Array.isArray(watch) ? watch : [])
    .filter(isWatchName)
    .find((w) => w.label.toLowerCase() === lower || w.symbol.toLowerCase() === lower);
  if (hit) return { kind: 'market', symbol: hit.symbol, hint: localize('Buka {x} di Market', { x: hit.label }) };

  const task = parseDue(t, now);
  const hint =
    task.due === undefined
      ? localize('Tugas baru: {t}', { t: task.text })
      : localize('Tugas: {t} · {d}', { t: task.text, d: fmtRelativeDay(task.due, now) });
  return { kind: 'task', hint };
}
