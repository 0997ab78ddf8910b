// Calendar subscriptions: downloading the feeds into the stored event list,
// the day and next-event questions the views ask, and the reminders.
// Subscription addresses are secrets: they are never logged or shown; the
// interface shows `hostOf` instead.
import { pushAlert } from '../state/alerts';
import { invokeStrict, isDesktop } from '../host/bridge';
import { fmtClock } from '../i18n/format';
import { localize, localizeError } from '../i18n/language';
import type { AlertAction } from '../state/records';
import type { CalEvent, CalendarSource } from './records';
import { debugLog } from '../kit/debugLog';
import { playSound } from '../kit/sound';
import { dataStore, settingsStore } from '../state/stores';
import { dayMs } from '../i18n/time';
import { feedReading } from './ical';
import { calendarSyncStore, type CutSource } from './store';

export const syncBackMs = dayMs;
export const syncAheadMs = 75 * dayMs;
/** At most this many events are stored from one sync, over all sources: those nearest to now. */
export const storedEventCap = 5000;
/** The closed island offers the calendar slot only for an event within this window. */
export const slotWindowMs = 43_200_000;
const preLeadMs = 60_000;
const atGraceMs = 120_000;

const notICal = 'bukan berkas iCal yang valid';

/** The address as downloaded: a leading webcal:// (any case) becomes https://, nothing else changes. */
export function fetchAddress(url: string): string {
  return url.trim().replace(/^webcal:\/\//i, 'https://');
}

/** The host name of an address for display; "invalid address" when it does not parse. */
export function hostOf(address: string): string {
  try {
    return new URL(address.trim().replace(/^webcal/i, 'https')).hostname;
  } catch {
    return localize('alamat tidak valid');
  }
}

const addressRule = /^(?:https|webcal):\/\/\S+$/i;

export function isCalendarAddress(text: string): boolean {
  return addressRule.test(text.trim());
}

function messageOf(err: unknown): string {
  return err instanceof Error ? err.message : String(err);
}

/** The address as typed, or empty for a source that holds none. */
const typedAddress = (source: CalendarSource): string => (typeof source.url === 'string' ? source.url.trim() : '');

/**
 * A source's failure as shown: its name, then the reason, never its address.
 * It must not fail itself: it runs on the error path of a sync that has
 * already shown "loading".
 */
function failureText(source: CalendarSource, err: unknown): string {
  let reason = localizeError(messageOf(err));
  const typed = typedAddress(source);
  for (const secret of [fetchAddress(typed), typed]) {
    if (secret) reason = reason.split(secret).join(hostOf(secret));
  }
  return `${String(source.name)}: ${reason}`;
}

/** How many uids of the series the work bound ended the debug line names. */
const cutNamed = 5;

interface SourceReading {
  events: CalEvent[];
  /** Occurrences in the window that the reader left out. */
  omitted: number;
  /** Series the work bound ended before their own end. */
  cut: number;
}

async function readSource(source: CalendarSource, now: number): Promise<SourceReading> {
  const address = typedAddress(source);
  if (!address) throw new Error(localize('alamat tidak valid'));
  const text = await invokeStrict('fetch_text', { url: fetchAddress(address) });
  if (typeof text !== 'string' || !text.includes('BEGIN:VCALENDAR')) throw new Error(localize(notICal));
  // A large feed is read in slices with a pause between them, so the page keeps answering.
  const reading = feedReading(text, now - syncBackMs, now + syncAheadMs);
  let step = reading.next();
  while (!step.done) {
    await nextTask();
    step = reading.next();
  }
  const { occurrences, omitted, cut } = step.value;
  if (cut.length > 0) {
    const named = cut.slice(0, cutNamed).join(', ') + (cut.length > cutNamed ? ', …' : '');
    debugLog(`calendar ${String(source.name)}`, `${cut.length} series ended by the feed's work bound before their own end: ${named}`);
  }
  const events = occurrences.map((o) => ({ ...o, id: `${source.id}:${o.id}`, source: source.name }));
  return { events, omitted, cut: cut.length };
}

/** Resolves once the page has had a turn: after the tasks already waiting, input and drawing among them. */
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

/** How far from now an event lies: nothing while it runs. */
function distanceFrom(now: number, e: CalEvent): number {
  if (e.start > now) return e.start - now;
  return e.end < now ? now - e.end : 0;
}

/** The events sorted by start, at most `cap` of them: the nearest to now, equal distances earlier first. */
export function nearestEvents(events: readonly CalEvent[], now: number, cap = storedEventCap): CalEvent[] {
  const sorted = [...events].sort((a, b) => a.start - b.start);
  if (sorted.length <= cap) return sorted;
  const order = sorted.map((_, i) => i).sort((i, j) => distanceFrom(now, sorted[i]!) - distanceFrom(now, sorted[j]!) || i - j);
  const nearest = new Set(order.slice(0, cap));
  return sorted.filter((_, i) => nearest.has(i));
}

/** Five events around today for the browser preview, where there is no host to download with. */
export function demoEvents(now: number): CalEvent[] {
  const today = dayStart(now);
  const at = (days: number, hours: number) => dayStart(today + days * dayMs + 12 * 3_600_000) + hours * 3_600_000;
  const event = (id: string, title: string, start: number, end: number, extra: Partial<CalEvent> = {}): CalEvent => ({
    id: `demo:${id}@${start}`,
    title,
    start,
    end,
    allDay: false,
    source: 'Demo',
    ...extra,
  });
  return [
    event('standup', 'Standup tim', at(0, 9), at(0, 9.25), { link: 'https://meet.google.com/abc-defg-hij' }),
    event('review', 'Review desain', at(0, 15), at(0, 16), { location: 'Ruang Merapi' }),
    event('client', 'Rapat klien', at(1, 10), at(1, 11), { link: 'https://zoom.us/j/1234567890' }),
    event('lunch', 'Makan siang tim', at(3, 12), at(3, 13), { location: 'Warung Sunda' }),
    event('holiday', 'Cuti bersama', dayStart(today + 5 * dayMs + 43_200_000), dayStart(today + 6 * dayMs + 43_200_000), {
      allDay: true,
    }),
  ];
}

// Runs may overlap (the timer, a changed source list, the sync button). Only the
// newest run writes, so an older run that ends last cannot bring back a source
// the user has just removed or replace a newer list with an older one.
let newestRun = 0;

/** Downloads every source one after another into the stored events; never fails outward. */
export async function syncCalendars(): Promise<void> {
  const run = ++newestRun;
  const current = () => run === newestRun;
  if (!isDesktop) {
    const now = Date.now();
    dataStore.set({ events: demoEvents(now), eventsAt: now });
    calendarSyncStore.set({ calSync: 'ok', calError: '', calOmitted: 0, calCut: [] });
    return;
  }
  const sources = settingsStore.get().calendar.sources;
  if (sources.length === 0) {
    dataStore.set({ events: [], eventsAt: Date.now() });
    calendarSyncStore.set({ calSync: 'idle', calError: '', calOmitted: 0, calCut: [] });
    return;
  }
  calendarSyncStore.set({ calSync: 'loading', calError: '' });
  const now = Date.now();
  const events: CalEvent[] = [];
  const failures: string[] = [];
  let omitted = 0;
  const calCut: CutSource[] = [];
  for (const source of sources) {
    try {
      const reading = await readSource(source, now);
      events.push(...reading.events);
      omitted += reading.omitted;
      if (reading.cut > 0) calCut.push({ source: String(source.name), series: reading.cut });
    } catch (err) {
      failures.push(failureText(source, err));
    }
    if (!current()) return;
  }
  const calError = failures.join(' · ');
  if (failures.length > 0 && events.length === 0) {
    // A total failure keeps the last good list.
    calendarSyncStore.set({ calSync: 'error', calError });
    return;
  }
  // However many feeds there are, the stored list stays small enough to keep and to scan.
  const kept = nearestEvents(events, now);
  dataStore.set({ events: kept, eventsAt: Date.now() });
  calendarSyncStore.set({ calSync: failures.length > 0 ? 'error' : 'ok', calError, calOmitted: omitted + events.length - kept.length, calCut });
}

/** The local midnight that begins the instant's day. */
export function dayStart(instant: number): number {
  const d = new Date(instant);
  d.setHours(0, 0, 0, 0);
  return d.getTime();
}

/**
 * The events overlapping the local day that begins at `day`. The day ends at the
 * next local midnight, so days of 23 or 25 hours keep their own events; an event
 * of no length (or one that ends before it starts) belongs to the day it starts on.
 */
export function dayEvents(events: readonly CalEvent[], day: number): CalEvent[] {
  const next = dayStart(day + 36 * 3_600_000);
  return events.filter((e) => e.start < next && (e.end > day || e.start >= day));
}

/** The first timed event, in stored order, that has not ended and starts within the window. */
export function findNextEvent(events: readonly CalEvent[], now: number, windowMs = slotWindowMs): CalEvent | undefined {
  return events.find((e) => !e.allDay && e.end > now && e.start < now + windowMs);
}

export function nextEvent(windowMs = slotWindowMs, now = Date.now()): CalEvent | undefined {
  return findNextEvent(dataStore.get().events, now, windowMs);
}

/** Keys "<event id>-pre" and "<event id>-at" already reminded in this page's life. */
const remindedEvents = new Set<string>();

export function forgetReminders(): void {
  remindedEvents.clear();
}

function joinAction(e: CalEvent): { action?: AlertAction } {
  return e.link ? { action: { label: localize('Gabung'), kind: 'url', value: e.link } } : {};
}

/** Reminds before (by the chosen minutes) and at the start of each timed event, once each. */
export function checkCalendarReminders(now = Date.now()): void {
  const lead = Number(settingsStore.get().calendar.remindMin) * 60_000;
  for (const e of dataStore.get().events) {
    if (e.allDay) continue;
    const pre = `${e.id}-pre`;
    const at = `${e.id}-at`;
    const left = e.start - now;
    if (lead > 0 && left > preLeadMs && left <= lead && !remindedEvents.has(pre)) {
      remindedEvents.add(pre);
      const minutes = Math.max(1, Math.round(left / 60_000));
      const parts = [localize('{n} menit lagi', { n: minutes }), fmtClock(e.start)];
      if (e.location) parts.push(e.location);
      pushAlert({ key: 'cal-pre', icon: 'calendar', title: e.title, text: parts.join(' · '), tone: 'warn', ttl: 12_000, ...joinAction(e) });
      playSound('soft');
    }
    if (e.start <= now && now < e.start + atGraceMs && !remindedEvents.has(at)) {
      remindedEvents.add(at);
      remindedEvents.add(pre);
      pushAlert({
        key: 'cal-at',
        icon: 'calendar',
        title: localize('{x} dimulai', { x: e.title }),
        text: e.location || fmtClock(e.start),
        tone: 'info',
        ttl: 15_000,
        ...joinAction(e),
      });
      playSound('alert');
    }
  }
}
