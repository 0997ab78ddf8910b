// Zones a feed defines for itself in VTIMEZONE blocks, for a TZID that is
// neither a platform zone nor a Windows name (Outlook's "Customized Time Zone",
// a vendor's own names). Each STANDARD or DAYLIGHT part switches the offset to
// its TZOFFSETTO at its onsets: its DTSTART, its RDATEs and the dates of its
// RRULE, all written as wall times in the offset before the switch.
import { dayMs, dayNumber, utcFields } from './calendarDays';
import { first, parseProperties, type Blocks } from './icalLines';
import { parseICalDate, parseOffset, parseRRule } from './icalValues';
import type { RecurrenceRule } from './periods';
import { seriesWorkCap, walkRule, type Work } from './recurrence';
import type { Zone, ZoneBook } from './zones';

export interface Observance {
  /** DTSTART's wall time, its fields read as if UTC. */
  start: { y: number; mo: number; d: number; h: number; mi: number; s: number };
  /** TZOFFSETFROM and TZOFFSETTO, ms east of UTC. */
  from: number;
  to: number;
  rule?: RecurrenceRule | undefined;
  /** RDATE wall times, their fields read as if UTC. */
  walls: number[];
  /** RDATEs written in UTC. */
  instants: number[];
}

interface Switch {
  at: number;
  offset: number;
}

/** How many years a rule's last onset before a time is looked for, widening each time. */
const searchSpans = [2, 20, 200, 2000];

/** All the work a feed's zones may cost together, over every year they are asked about. */
export const zoneWorkCap = 2_000_000;

class FeedZone implements Zone {
  private readonly years = new Map<number, Switch[]>();
  constructor(
    private readonly parts: readonly Observance[],
    private readonly budget: Work,
  ) {}

  offsetAt(instant: number): number {
    const year = new Date(instant).getUTCFullYear();
    if (!Number.isFinite(year)) return this.parts[0]!.to;
    let switches = this.years.get(year);
    if (!switches) {
      switches = this.switchesAround(year);
      // A feed's zone is asked about a few years at most; anything more is a hostile feed and starts afresh.
      if (this.years.size > 200) this.years.clear();
      this.years.set(year, switches);
    }
    let offset = switches[0]!.offset;
    for (const s of switches) {
      if (s.at > instant) break;
      offset = s.offset;
    }
    return offset;
  }

  /** The switches from a year before to a year after, led by the offset in force before them. */
  private switchesAround(year: number): Switch[] {
    const firstDay = dayNumber(year - 1, 1, 1);
    const lastDay = dayNumber(year + 2, 1, 1) - 1;
    const inside: Switch[] = [];
    let entering: Switch | undefined;
    for (const part of this.parts) {
      for (const at of this.onsets(part, firstDay, lastDay)) inside.push({ at, offset: part.to });
      const before = this.lastOnsetBefore(part, firstDay);
      if (before !== undefined && (!entering || before > entering.at)) entering = { at: before, offset: part.to };
    }
    inside.sort((a, b) => a.at - b.at);
    // Before its first onset a zone is in the offset its earliest part switches from.
    const earliest = [...this.parts].sort((a, b) => wallOf(a.start) - a.from - (wallOf(b.start) - b.from))[0]!;
    return [{ at: -Infinity, offset: entering?.offset ?? earliest.from }, ...inside];
  }

  /** The part's onsets whose wall dates fall in [firstDay, lastDay], as instants. */
  private onsets(part: Observance, firstDay: number, lastDay: number): number[] {
    const inRange = (wall: number) => wall >= firstDay * dayMs && wall < (lastDay + 1) * dayMs;
    const out: number[] = [];
    const dtstart = wallOf(part.start);
    if (inRange(dtstart)) out.push(dtstart - part.from);
    for (const wall of part.walls) if (inRange(wall)) out.push(wall - part.from);
    for (const at of part.instants) if (inRange(at + part.from)) out.push(at);
    const { rule } = part;
    if (rule) {
      const until = rule.until ?? Infinity;
      const start = { ...part.start, allDay: false, floating: false, tz: undefined };
      // One walk costs at most what one series may; all of them together what the feed's zones may.
      const work = { left: Math.min(seriesWorkCap, this.budget.left) };
      const allowed = work.left;
      walkRule(start, rule, { firstDay, lastDay, work }, (day, sec) => {
        const at = day * dayMs + sec * 1000 - part.from;
        if (day > lastDay || at > until) return false;
        out.push(at);
        return true;
      });
      this.budget.left -= allowed - work.left;
    }
    return out;
  }

  /** The part's last onset on a wall date before `day`, looked for in ever wider spans. */
  private lastOnsetBefore(part: Observance, day: number): number | undefined {
    const startDay = Math.floor(wallOf(part.start) / dayMs);
    if (startDay >= day) return undefined;
    for (const years of searchSpans) {
      const from = Math.max(startDay, day - years * 366);
      const found = this.onsets(part, from, day - 1);
      if (found.length > 0) return Math.max(...found);
      if (from === startDay) break;
    }
    return wallOf(part.start) - part.from;
  }
}

function wallOf(f: Observance['start']): number {
  return dayNumber(f.y, f.mo, f.d) * dayMs + (f.h * 3600 + f.mi * 60 + f.s) * 1000;
}

/** The feed's own zones by TZID, sharing one budget of work; a part without DTSTART or offsets is skipped. */
export function readZones(blocks: Blocks['zones']): ZoneBook {
  const book = new Map<string, Zone>();
  const budget = { left: zoneWorkCap };
  for (const block of blocks) {
    const id = first(parseProperties(block.lines), 'TZID')?.value;
    if (id === undefined || book.has(id)) continue;
    const parts: Observance[] = [];
    for (const lines of block.parts) {
      const props = parseProperties(lines);
      const start = parseICalDate(first(props, 'DTSTART'));
      const from = parseOffset(first(props, 'TZOFFSETFROM')?.value);
      const to = parseOffset(first(props, 'TZOFFSETTO')?.value);
      if (!start || start.allDay || from === undefined || to === undefined) continue;
      const ruleText = first(props, 'RRULE')?.value;
      const part: Observance = { start, from, to, rule: ruleText === undefined ? undefined : parseRRule(ruleText), walls: [], instants: [] };
      for (const line of props.get('RDATE') ?? []) {
        for (const piece of line.value.split(',')) {
          const t = parseICalDate({ params: new Map(), value: piece });
          if (t && !t.allDay) (t.floating ? part.walls : part.instants).push(t.floating ? utcFields(t.y, t.mo, t.d, t.h, t.mi, t.s) : t.utc);
        }
      }
      parts.push(part);
    }
    if (parts.length > 0) book.set(id, new FeedZone(parts, budget));
  }
  return book;
}
