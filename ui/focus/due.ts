// Due dates typed as words in a task line («bayar listrik besok jam 9»,
// «call mom at 7.30 pm»). Every rule matches whole words, white space on both
// sides included, so «chat 7pm» never reads "at 7" and «main 2 days» never
// reads "in 2 days". Days are counted on the local calendar, not as 24-hour
// steps, so a 23- or 25-hour day at a clock change still lands on the right date.

import { isInstant } from '../i18n/time';

export interface ParsedDue {
  text: string;
  due?: number;
}

const unitWords = 'menit|min|minute|minutes|jam|hour|hours|hari|day|days';
const partWords = 'pagi|siang|sore|malam|am|pm';

const weekdays: Readonly<Record<string, number>> = {
  minggu: 0,
  ahad: 0,
  sunday: 0,
  sun: 0,
  senin: 1,
  monday: 1,
  mon: 1,
  selasa: 2,
  tuesday: 2,
  tue: 2,
  rabu: 3,
  wednesday: 3,
  wed: 3,
  kamis: 4,
  thursday: 4,
  thu: 4,
  jumat: 5,
  "jum'at": 5,
  friday: 5,
  fri: 5,
  sabtu: 6,
  saturday: 6,
  sat: 6,
};

const relative = new RegExp(`\\s(?:dalam|in)\\s+([0-9]+)\\s*(${unitWords})\\s`, 'i');
const relativeLagi = /\s([0-9]+)\s*(menit|jam|hari)\s+lagi\s/i;
const dayWords: readonly [RegExp, number][] = [
  [/\s(?:hari\s+ini|today)\s/i, 0],
  [/\s(?:besok|tomorrow)\s/i, 1],
  [/\slusa\s/i, 2],
];
const weekday = new RegExp(`\\s(?:(?:hari|on|next)\\s+)?(${Object.keys(weekdays).join('|')})\\s`, 'i');
const timeAt = new RegExp(`\\s(?:jam|pukul|at|@)\\s*([0-9]{1,2})(?:[.:]([0-9]{2}))?\\s*(${partWords})?\\s`, 'i');
const timeDotted = new RegExp(`\\s([0-9]{1,2})[.:]([0-9]{2})\\s*(${partWords})?\\s`, 'i');
const timeAmPm = /\s([0-9]{1,2})\s*(am|pm)\s/i;

/** `n` of a unit word in milliseconds; a word that is no unit counts as 0. */
export function dueUnitMs(n: number, unit: string): number {
  const u = unit.toLowerCase();
  if (['menit', 'min', 'minute', 'minutes'].includes(u)) return n * 60_000;
  if (['jam', 'hour', 'hours'].includes(u)) return n * 3_600_000;
  if (['hari', 'day', 'days'].includes(u)) return n * 86_400_000;
  return 0;
}

function adjustHour(h: number, part: string | undefined): number {
  const p = part?.toLowerCase();
  if ((p === 'pm' || p === 'sore' || p === 'malam') && h < 12) return h + 12;
  if (p === 'siang' && h < 11) return h + 12;
  if ((p === 'am' || p === 'pagi') && h === 12) return 0;
  return h;
}

/** The local date `days` calendar days after `now`'s, at hour and minute (which may run past their range). */
function localAt(now: number, days: number, hour: number, minute: number): number {
  const d = new Date(now);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + days, hour, minute, 0, 0).getTime();
}

export function parseDue(line: string, now: number = Date.now()): ParsedDue {
  const trimmed = line.trim();
  let s = ` ${trimmed} `;
  /** The rule's first match, taken out of the text. */
  const take = (re: RegExp): RegExpExecArray | null => {
    const m = re.exec(s);
    if (m) s = `${s.slice(0, m.index)} ${s.slice(m.index + m[0].length)}`;
    return m;
  };

  let offset: number | null = null;
  const rel = take(relative) ?? take(relativeLagi);
  if (rel) offset = dueUnitMs(Number(rel[1]), rel[2]!);

  let days: number | null = null;
  for (const [re, n] of dayWords) if (take(re)) days = n;
  let dayNamed = days !== null;
  if (!dayNamed) {
    const w = take(weekday);
    if (w) {
      const today = new Date(now).getDay();
      const d = (weekdays[w[1]!.toLowerCase()]! - today + 7) % 7;
      days = d === 0 ? 7 : d;
      dayNamed = true;
    }
  }

  let hour: number | null = null;
  let minute = 0;
  const t = take(timeAt) ?? take(timeDotted);
  if (t) {
    hour = adjustHour(Number(t[1]), t[3]);
    minute = t[2] === undefined ? 0 : Number(t[2]);
  } else {
    const ap = take(timeAmPm);
    if (ap) hour = adjustHour(Number(ap[1]), ap[2]);
  }

  let due: number | undefined;
  if (offset !== null) {
    due = now + offset;
  } else if (dayNamed || hour !== null) {
    due = localAt(now, days ?? 0, hour ?? 9, minute);
    if (!dayNamed && due < now) due = localAt(now, 1, hour ?? 9, minute);
  }

  // «in 200000000 days» names no day a calendar holds: the line stays whole, with no due time.
  if (due !== undefined && !isInstant(due)) return { text: trimmed };
  const text = s.replace(/\s+/g, ' ').trim() || trimmed;
  return due === undefined ? { text } : { text, due };
}
