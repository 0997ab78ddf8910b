import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import type { Lang } from '../state/records';
import type { CalEvent, CalendarSource } from './records';
import { playSound } from '../kit/sound';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { freshPage } from '../app/testSupport';
import { calendarSyncStore } from './store';
import {
  checkCalendarReminders,
  dayEvents,
  dayStart,
  findNextEvent,
  forgetReminders,
  hostOf,
  isCalendarAddress,
  syncCalendars,
} from './calendar';

vi.mock('../kit/sound', () => ({ playSound: vi.fn() }));

const minute = 60_000;
const hour = 3_600_000;
const day = 86_400_000;
const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const now = local(2025, 1, 10, 8);

function ics(...events: string[][]): string {
  return ['BEGIN:VCALENDAR', ...events.flatMap((e) => ['BEGIN:VEVENT', ...e, 'END:VEVENT']), 'END:VCALENDAR'].join('\r\n');
}

/** A feed with one event `hours` from now, written in UTC. */
function feedAt(uid: string, hours: number): string {
  const stamp = new Date(now + hours * hour).toISOString().replace(/[-:]/g, '').slice(0, 15);
  return ics([`UID:${uid}`, `SUMMARY:${uid}`, `DTSTART:${stamp}Z`, 'DURATION:PT1H']);
}

let host: MockBridge;

function desktop(sources: CalendarSource[], lang: Lang = 'en') {
  host = createMockBridge();
  freshPage(lang, () => null, { __NIMBARA__: host });
  settingsStore.set((s) => ({ calendar: { ...s.calendar, sources } }));
}

function answerBy(table: Record<string, string | Error | (() => Promise<string>)>) {
  host.answer('fetch_text', ({ url }) => {
    const a = table[url];
    if (a === undefined) return Promise.reject('server menjawab HTTP 404');
    if (a instanceof Error) return Promise.reject(a.message);
    return typeof a === 'function' ? a() : a;
  });
}

const work: CalendarSource = { id: 'w1', name: 'Kerja', url: 'https://example.test/work.ics' };
const home: CalendarSource = { id: 'h1', name: 'Rumah', url: 'https://example.test/home.ics' };
const oldEvent: CalEvent = { id: 'old:x@1', title: 'Old', start: now, end: now + hour, allDay: false, source: 'Old' };

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});
afterEach(() => vi.useRealTimers());

describe('syncCalendars', () => {
  it('downloads a webcal address as https, changing nothing else, and keys events by source', async () => {
    desktop([{ id: 'w1', name: 'Kerja', url: '  WebCal://Example.test/Secret%20Path/basic.ics ' }]);
    answerBy({ 'https://Example.test/Secret%20Path/basic.ics': ics(['UID:u1', 'SUMMARY:Rapat', 'DTSTART:20250110T020000Z']) });
    await syncCalendars();
    expect(host.calls).toEqual([{ cmd: 'fetch_text', args: { url: 'https://Example.test/Secret%20Path/basic.ics' } }]);
    const start = Date.UTC(2025, 0, 10, 2);
    expect(dataStore.get().events).toEqual([
      { id: `w1:u1@${start}`, title: 'Rapat', start, end: start, allDay: false, source: 'Kerja' },
    ]);
    expect(dataStore.get().eventsAt).toBe(now);
    expect(calendarSyncStore.get()).toMatchObject({ calSync: 'ok', calError: '' });
  });

  it('reads the window from one day back to 75 days ahead', async () => {
    desktop([work]);
    answerBy({ [work.url]: [feedAt('gone', -26), feedAt('back', -24.5), feedAt('ahead', 75 * 24 - 1), feedAt('far', 75 * 24 + 1)].join('\r\n') });
    await syncCalendars();
    expect(dataStore.get().events.map((e) => e.title)).toEqual(['back', 'ahead']);
  });

  it.each([
    ['en', 'Kerja: not a valid iCal file'],
    ['id', 'Kerja: bukan berkas iCal yang valid'],
  ] as const)('refuses an HTML page answered with status 200 (%s)', async (lang, text) => {
    desktop([work], lang);
    answerBy({ [work.url]: '<!doctype html><title>Sign in</title>' });
    await syncCalendars();
    expect(calendarSyncStore.get()).toMatchObject({ calSync: 'error', calError: text });
  });

  it('names a source that holds no address among the failures and leaves loading', async () => {
    desktop([{ id: 'x1', name: 'Lama' } as CalendarSource, home]);
    answerBy({ [home.url]: feedAt('dinner', 10) });
    await expect(syncCalendars()).resolves.toBeUndefined();
    expect(host.calls.map((c) => c.args)).toEqual([{ url: home.url }]);
    expect(calendarSyncStore.get()).toMatchObject({ calSync: 'error', calError: 'Lama: invalid address' });
    expect(dataStore.get().events.map((e) => e.title)).toEqual(['dinner']);
  });

  it('passes an upper-case https scheme to the host unchanged, whose refusal is shown', async () => {
    desktop([{ ...work, url: 'HTTPS://example.test/work.ics' }]);
    host.answer('fetch_text', ({ url }) => Promise.reject(url.startsWith('https://') ? 'unexpected' : 'hanya alamat https yang diizinkan'));
    await syncCalendars();
    expect(calendarSyncStore.get().calError).toBe('Kerja: only https addresses are allowed');
  });

  it('keeps only the good source’s events when one of two fails, and names the failed one', async () => {
    desktop([work, home]);
    dataStore.set({ events: [oldEvent], eventsAt: 5 });
    answerBy({ [home.url]: feedAt('dinner', 10) });
    await syncCalendars();
    expect(dataStore.get().events.map((e) => [e.title, e.source])).toEqual([['dinner', 'Rumah']]);
    expect(dataStore.get().eventsAt).toBe(now);
    expect(calendarSyncStore.get()).toMatchObject({ calSync: 'error', calError: 'Kerja: server responded with HTTP 404' });
  });

  it('keeps the last good list when every source fails, joining the reasons', async () => {
    desktop([work, home]);
    dataStore.set({ events: [oldEvent], eventsAt: 5 });
    answerBy({ [home.url]: new Error('gagal terhubung: timed out') });
    await syncCalendars();
    expect(dataStore.get()).toMatchObject({ events: [oldEvent], eventsAt: 5 });
    expect(calendarSyncStore.get()).toMatchObject({
      calSync: 'error',
      calError: 'Kerja: server responded with HTTP 404 · Rumah: connection failed: timed out',
    });
  });

  it('never shows a source’s address in its failure text', async () => {
    desktop([{ ...work, url: 'webcal://example.test/private-token/basic.ics' }]);
    answerBy({ 'https://example.test/private-token/basic.ics': new Error('cannot read https://example.test/private-token/basic.ics') });
    await syncCalendars();
    expect(calendarSyncStore.get().calError).toBe('Kerja: cannot read example.test');
  });

  it('keeps at most 5,000 events over all sources, the nearest to now, and counts what it left out', async () => {
    const many = (uid: string, n: number, hours: number) => {
      const stamp = new Date(now + hours * hour).toISOString().replace(/[-:]/g, '').slice(0, 15);
      return ics(...Array.from({ length: n }, (_, i) => [`UID:${uid}${i}`, `DTSTART:${stamp}Z`]));
    };
    // Work: 6,000 events that ended 20 hours ago (the reader keeps 5,000); home: 3,000 in 10 hours.
    desktop([work, home]);
    answerBy({ [work.url]: many('w', 6000, -20), [home.url]: many('h', 3000, 10) });
    await syncCalendars();
    const events = dataStore.get().events;
    expect(events).toHaveLength(5000);
    expect(events.slice(0, 2000).map((e) => e.id.split('@')[0])).toEqual(Array.from({ length: 2000 }, (_, i) => `w1:w${i}`));
    expect(events.slice(2000).every((e) => e.source === 'Rumah')).toBe(true);
    expect(calendarSyncStore.get().calOmitted).toBe(1000 + 3000);
  });

  it('stores the list by start when whole series are cut', async () => {
    const series = (prefix: string, n: number, hourUtc: number) =>
      ics(...Array.from({ length: n }, (_, i) => [`UID:${prefix}${i}`, `DTSTART:20241201T0${hourUtc}0000Z`, 'RRULE:FREQ=DAILY']));
    desktop([work, home]);
    answerBy({ [work.url]: series('w', 90, 3), [home.url]: series('h', 40, 4) });
    await syncCalendars();
    const starts = dataStore.get().events.map((e) => e.start);
    expect(starts).toHaveLength(5000);
    expect(starts).toEqual([...starts].sort((a, b) => a - b));
    // 76 days of each series in the window.
    expect(calendarSyncStore.get().calOmitted).toBe(130 * 76 - 5000);
  });

  it('says in the debug log which series the work bound ended', async () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const never = (i: number) => [`UID:never${i}`, 'DTSTART:10000101T090000Z', 'RRULE:FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30;COUNT=5'];
    desktop([work]);
    answerBy({ [work.url]: ics(never(1), never(2), [`UID:plain`, 'DTSTART:20250110T090000Z', 'RRULE:FREQ=WEEKLY']) });
    await syncCalendars();
    expect(dataStore.get().events).toHaveLength(11);
    expect(warn.mock.calls).toEqual([['[calendar Kerja]', "2 series ended by the feed's work bound before their own end: never1, never2"]]);
    // The views say it too, by source.
    expect(calendarSyncStore.get().calCut).toEqual([{ source: 'Kerja', series: 2 }]);
  });

  it('reads a feed in slices, letting the page take its turns between them', async () => {
    desktop([work]);
    answerBy({ [work.url]: ics(...Array.from({ length: 30 }, (_, i) => [`UID:s${i}`, 'DTSTART:20250110T090000Z', 'RRULE:FREQ=DAILY;COUNT=3'])) });
    // A clock that moves on 25 ms each time it is read: a slice ends every block or two.
    let clock = 0;
    const now = vi.spyOn(performance, 'now').mockImplementation(() => (clock += 25));
    const turn = () => new Promise<void>((resolve) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => {
        channel.port1.close();
        resolve();
      };
      channel.port2.postMessage(null);
    });
    try {
      let done = false;
      const sync = syncCalendars().then(() => (done = true));
      let turns = 0;
      for (; !done && turns < 1000; turns++) await turn();
      await sync;
      expect(turns).toBeGreaterThan(10);
      expect(dataStore.get().events).toHaveLength(90);
    } finally {
      now.mockRestore();
    }
  });

  it('forgets the count of left-out events once a sync keeps everything', async () => {
    desktop([work]);
    calendarSyncStore.set({ calOmitted: 12 });
    answerBy({ [work.url]: feedAt('one', 2) });
    await syncCalendars();
    expect(calendarSyncStore.get().calOmitted).toBe(0);
  });

  it('stores an empty list and goes idle without sources', async () => {
    desktop([]);
    dataStore.set({ events: [oldEvent] });
    await syncCalendars();
    expect(host.calls).toEqual([]);
    expect(dataStore.get()).toMatchObject({ events: [], eventsAt: now });
    expect(calendarSyncStore.get().calSync).toBe('idle');
  });

  it('shows five demo events in the browser preview', async () => {
    freshPage('en');
    await syncCalendars();
    const events = dataStore.get().events;
    expect(events).toHaveLength(5);
    expect(dayEvents(events, dayStart(now))).toHaveLength(2);
    expect(events.filter((e) => e.link)).toHaveLength(2);
    expect(events.filter((e) => e.allDay)).toHaveLength(1);
    expect(new Set(events.map((e) => e.source))).toEqual(new Set(['Demo']));
    expect(calendarSyncStore.get().calSync).toBe('ok');
  });

  it('lets only the newest run write, so a removed private calendar does not come back', async () => {
    desktop([work]);
    let release: (text: string) => void = () => {};
    answerBy({ [work.url]: () => new Promise<string>((resolve) => (release = resolve)) });
    const first = syncCalendars();
    expect(calendarSyncStore.get().calSync).toBe('loading');
    settingsStore.set((s) => ({ calendar: { ...s.calendar, sources: [] } }));
    await syncCalendars();
    release(feedAt('private', 2));
    await first;
    expect(dataStore.get().events).toEqual([]);
    expect(calendarSyncStore.get().calSync).toBe('idle');
  });
});

describe('addresses', () => {
  it.each([
    ['https://calendar.example.test/ical/x/basic.ics', 'calendar.example.test'],
    ['WEBCAL://p01-caldav.example.test/published/2/abc', 'p01-caldav.example.test'],
    ['not an address', 'invalid address'],
  ])('hostOf %j', (url, shown) => {
    freshPage('en');
    expect(hostOf(url)).toBe(shown);
  });

  it.each([
    ['https://a.test/x.ics', true],
    ['  WEBCAL://a.test/x.ics  ', true],
    ['HtTpS://a', true],
    ['http://a.test/x.ics', false],
    ['https://', false],
    ['https://a.test/my calendar.ics', false],
    ['ftp://a.test/x.ics', false],
  ])('isCalendarAddress %j → %s', (text, ok) => expect(isCalendarAddress(text)).toBe(ok));
});

function ev(id: string, start: number, end: number, extra: Partial<CalEvent> = {}): CalEvent {
  return { id, title: id, start, end, allDay: false, source: 'S', ...extra };
}

describe('days and the next event', () => {
  it('lists an event across midnight on both days, and an all-day event on its day only', () => {
    const night = ev('night', local(2025, 1, 10, 23), local(2025, 1, 11, 1));
    const allDay = ev('allday', local(2025, 1, 10), local(2025, 1, 11), { allDay: true });
    const atMidnight = ev('zero', local(2025, 1, 11), local(2025, 1, 11));
    const events = [allDay, night, atMidnight];
    expect(dayEvents(events, local(2025, 1, 10)).map((e) => e.id)).toEqual(['allday', 'night']);
    expect(dayEvents(events, local(2025, 1, 11)).map((e) => e.id)).toEqual(['night', 'zero']);
  });

  it('ends a day at the next local midnight, also on the 25-hour day of the autumn change', () => {
    const late = ev('late', local(2025, 10, 26, 23, 30), local(2025, 10, 26, 23, 45));
    expect(dayEvents([late], dayStart(local(2025, 10, 26, 12))).map((e) => e.id)).toEqual(['late']);
    expect(dayEvents([late], dayStart(local(2025, 10, 27, 12)))).toEqual([]);
  });

  it('offers the running event first, never an all-day one, and only within the window', () => {
    const allDay = ev('allday', dayStart(now), dayStart(now) + day, { allDay: true });
    const running = ev('running', now - hour, now + minute);
    const later = ev('later', now + hour, now + 2 * hour);
    expect(findNextEvent([allDay, running, later], now)?.id).toBe('running');
    expect(findNextEvent([allDay, running, later], now + minute)?.id).toBe('later');
    expect(findNextEvent([allDay, later], now, hour)).toBeUndefined();
    expect(findNextEvent([allDay], now)).toBeUndefined();
  });
});

describe('checkCalendarReminders', () => {
  function withEvents(events: CalEvent[], remindMin = 10) {
    freshPage('en');
    forgetReminders();
    settingsStore.set((s) => ({ calendar: { ...s.calendar, remindMin } }));
    dataStore.set({ events });
    vi.mocked(playSound).mockClear();
  }
  const shown = () => uiStore.get().alerts.map((a) => ({ key: a.key, title: a.title, text: a.text, action: a.action }));

  it('reminds at once when the page starts 5 minutes before, then once more at the start, with Join', () => {
    const meet = ev('Rapat', now + 5 * minute, now + hour, { location: 'Ruang 3', link: 'https://meet.google.com/a-b-c' });
    withEvents([meet]);
    checkCalendarReminders(now);
    checkCalendarReminders(now + 30_000);
    const join = { label: 'Join', kind: 'url', value: 'https://meet.google.com/a-b-c' };
    expect(shown()).toEqual([{ key: 'cal-pre', title: 'Rapat', text: 'in 5 min · 08:05 · Ruang 3', action: join }]);
    expect(uiStore.get().alerts[0]).toMatchObject({ tone: 'warn', ttl: 12_000, icon: 'calendar' });
    checkCalendarReminders(now + 5 * minute);
    checkCalendarReminders(now + 5 * minute + 30_000);
    expect(shown()[0]).toEqual({ key: 'cal-at', title: 'Rapat starts', text: 'Ruang 3', action: join });
    expect(uiStore.get().alerts[0]).toMatchObject({ tone: 'info', ttl: 15_000 });
    expect(vi.mocked(playSound).mock.calls).toEqual([['soft'], ['alert']]);
  });

  it('gives an event 50 seconds away no before-start alert, but the at-start one, showing the time', () => {
    withEvents([ev('Soon', now + 50_000, now + hour)]);
    checkCalendarReminders(now);
    expect(shown()).toEqual([]);
    checkCalendarReminders(now + 50_000);
    expect(shown()).toEqual([{ key: 'cal-at', title: 'Soon starts', text: '08:00', action: undefined }]);
  });

  it('rounds the minutes left to at least 1', () => {
    withEvents([ev('Edge', now + 61_000, now + hour)]);
    checkCalendarReminders(now);
    expect(shown()[0]?.text).toBe('in 1 min · 08:01');
  });

  it('does not remind before the start with remindMin 0, nor later than two minutes after it', () => {
    withEvents([ev('A', now + 5 * minute, now + hour), ev('Missed', now - 3 * minute, now + hour)], 0);
    checkCalendarReminders(now);
    expect(shown()).toEqual([]);
    checkCalendarReminders(now + 5 * minute);
    expect(shown().map((a) => a.key)).toEqual(['cal-at']);
  });

  it('leaves only the later-pushed start alert of two events starting together, and never reminds all-day events', () => {
    withEvents([ev('One', now, now + hour), ev('Two', now, now + hour), ev('Day', now, now + day, { allDay: true })]);
    checkCalendarReminders(now);
    expect(shown().map((a) => a.title)).toEqual(['Two starts']);
  });
});
