// Reads one iCalendar feed (RFC 5545) into the event occurrences of a time
// window. The road is one way: the text into blocks and properties
// (icalLines.ts), the feed's own zones (feedZones.ts) and overrides
// (overrides.ts), then each block into occurrences (series.ts), kept here
// within the feed's bounds. Nothing here throws on bad input: unusable lines,
// values and blocks are skipped.
import { validTime } from './calendarDays';
import { EarliestKept } from './earliest';
import { contentOf, isCancelled } from './eventContent';
import { readZones } from './feedZones';
import { collectBlocks, first, parseProperties, type PropertyMap } from './icalLines';
import { parseICalDate } from './icalValues';
import { readOverrides, type Overrides } from './overrides';
import type { CalEvent } from './records';
import { seriesWorkCap } from './recurrence';
import { readSeries, type OccurrenceSink } from './series';
import type { ZoneBook } from './zones';

/** One occurrence: a stored calendar event before it is tied to its source. */
export type ICalOccurrence = Omit<CalEvent, 'source'>;

/** At most this many occurrences of one feed are kept: the earliest in the window. */
export const occurrenceCap = 5000;

/**
 * The most work the series of one feed may cost together, in the units of
 * `seriesWorkCap`: any feed the download lets through is read in about a
 * second, on the page's own thread.
 */
export const feedWorkCap = 8_000_000;

/** The share of `feedWorkCap` kept back so that every series is sure of its part of it. */
const reserved = 3 / 4;

/**
 * Work beside `feedWorkCap` for formatting zone offsets, which every series in a
 * zone then shares: an ordinary series does not pay for them out of its part.
 */
export const offsetWorkCap = 2_000_000;

export interface FeedReading {
  /** Sorted by start; equal starts in the order they were produced. */
  occurrences: ICalOccurrence[];
  /** Occurrences in the window that were left out because `limit` were kept. */
  omitted: number;
  /** Uids of the series the work bound ended before they did, in file order. */
  cut: string[];
}

/**
 * The earliest `limit` occurrences that overlap [from, to] (both ends included),
 * and how many more there were. An all-day occurrence ends at the local midnight
 * its number of days after its start, so it covers its own days whatever their
 * length; a timed one keeps its wall time across a clock change for the days of
 * its length and is exact for the rest. The series with a rule share
 * `feedWorkCap`, each at most `seriesWorkCap`: every one is sure of its part of
 * three quarters of it, wherever it stands in the feed, so a series that costs
 * less than that part is read whole after any number of costly ones. `workCap`
 * is for tests.
 */
export function readFeed(text: string, from: number, to: number, limit = occurrenceCap, workCap = feedWorkCap): FeedReading {
  const reading = feedReading(text, from, to, limit, workCap);
  for (;;) {
    const step = reading.next();
    if (step.done) return step.value;
  }
}

/** How long the reader holds the page at a time before it pauses for the page's other work, ms. */
const sliceMs = 40;

/**
 * `readFeed` in slices: it pauses (yields) whenever it has held the page for
 * `sliceMs`, so the caller can let the page answer before it goes on.
 */
export function* feedReading(text: string, from: number, to: number, limit = occurrenceCap, workCap = feedWorkCap): Generator<void, FeedReading, void> {
  let sliceStart = performance.now();
  const due = () => performance.now() - sliceStart >= sliceMs;
  const reader = new FeedReader(text, from, to, limit, workCap);
  for (let i = 0; i < reader.blocks.length; i++) {
    if (due()) {
      yield;
      sliceStart = performance.now();
    }
    reader.read(reader.blocks[i]!);
  }
  return reader.result();
}

/** One feed's blocks, read one at a time into the occurrences kept. */
class FeedReader {
  readonly blocks: PropertyMap[];
  private readonly zones: ZoneBook;
  private readonly overrides: Overrides;
  private readonly kept: EarliestKept<ICalOccurrence>;
  private readonly sink: OccurrenceSink;
  private readonly span: { from: number; to: number };
  private seriesLeft: number;
  /** What every series is sure of. */
  private readonly part: number;
  private feedLeft: number;
  private readonly shapes = new Map<string, Map<number, number>>();
  private readonly offsets: { left: number };
  private readonly cut: string[] = [];

  constructor(text: string, from: number, to: number, limit: number, workCap: number) {
    const collected = collectBlocks(text);
    this.zones = readZones(collected.zones);
    this.blocks = collected.events.map(parseProperties);
    this.overrides = readOverrides(this.blocks, this.zones);
    this.span = { from, to };
    const kept = (this.kept = new EarliestKept<ICalOccurrence>(limit));
    this.sink = {
      wants: (t) => kept.keeps(t),
      pass: (n) => kept.pass(n),
      emit: (content, t, end, allDay) => {
        if (!validTime(t)) return;
        // An end that no date can hold would show as NaN and never pass: read it as no length.
        if (!validTime(end)) end = t;
        if (end < from || t > to) return;
        if (!kept.keeps(t)) {
          kept.pass(1);
          return;
        }
        const occ: ICalOccurrence = { id: `${content.uid}@${t}`, title: content.title, start: t, end, allDay };
        if (content.location !== undefined) occ.location = content.location;
        if (content.link !== undefined) occ.link = content.link;
        kept.offer(occ);
      },
    };
    this.seriesLeft = this.blocks.filter(walks).length;
    // Three quarters of the feed's work are kept back so that every series can have its part of
    // them; the rest goes to whichever series need more, first come first served.
    this.part = (workCap * reserved) / Math.max(1, this.seriesLeft);
    this.feedLeft = workCap;
    this.offsets = { left: Math.floor((workCap / feedWorkCap) * offsetWorkCap) };
  }

  read(props: PropertyMap): void {
    if (isCancelled(props)) return;
    const dtstart = parseICalDate(first(props, 'DTSTART'), this.zones);
    const share = walks(props) ? Math.min(seriesWorkCap, Math.floor(this.feedLeft - --this.seriesLeft * this.part)) : 0;
    if (!dtstart) return;
    const content = contentOf(props, dtstart);
    const work = { left: share, shapes: this.shapes, offsets: this.offsets };
    const ended = readSeries(props, dtstart, content, this.overrides, this.zones, this.span, this.sink, work);
    this.feedLeft -= share - work.left;
    if (!ended) this.cut.push(content.uid);
  }

  result(): FeedReading {
    return { occurrences: this.kept.sorted(), omitted: this.kept.omitted, cut: this.cut };
  }
}

/** Whether a block is a series whose rule is walked, and so has a share of the feed's work. */
const walks = (props: PropertyMap) => props.has('RRULE') && !props.has('RECURRENCE-ID') && !isCancelled(props);

/** Every occurrence that overlaps [from, to] (both ends included), sorted by start: the earliest `occurrenceCap`. */
export function parseICal(text: string, from: number, to: number): ICalOccurrence[] {
  return readFeed(text, from, to).occurrences;
}
