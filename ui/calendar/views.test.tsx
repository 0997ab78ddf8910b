import { render, type ComponentType } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { setPageLanguage } from '../i18n/language';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import type { Lang } from '../state/records';
import type { CalEvent } from './records';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import { freshPage } from '../app/testSupport';
import { calendarSyncStore } from './store';
import { CalendarSettingsTab } from './CalendarSettingsTab';
import { CalendarSlot } from './CalendarSlot';
import { CalendarView } from './CalendarView';

const hour = 3_600_000;
const local = (y: number, mo: number, d: number, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const now = local(2025, 9, 10, 10); // Wednesday 10 September 2025, 10:00

const work = { id: 'w', name: 'Kerja', url: 'https://a.test/x.ics' };
let root: HTMLElement;
let host: MockBridge | null;

function mount(View: ComponentType, opts: { desktop?: boolean; lang?: Lang; events?: CalEvent[] } = {}) {
  host = opts.desktop === false ? null : createMockBridge('linux');
  freshPage(opts.lang ?? 'en', () => null, host ? { __NIMBARA__: host } : {});
  dataStore.set({ events: opts.events ?? [], eventsAt: opts.events ? now - 5 * 60_000 : 0 });
  if (opts.events) settingsStore.set((s) => ({ calendar: { ...s.calendar, sources: [work] } }));
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<View />, root));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(now);
});
afterEach(() => {
  act(() => render(null, root));
  root.remove();
  setPageLanguage('en');
  connectBridge({});
  vi.useRealTimers();
});

const ev = (id: string, start: number, end: number, extra: Partial<CalEvent> = {}): CalEvent => ({
  id,
  title: id,
  start,
  end,
  allDay: false,
  source: 'Kerja',
  ...extra,
});
const texts = (sel: string) => [...root.querySelectorAll(sel)].map((e) => e.textContent);
const click = (el: Element | null | undefined) => void act(() => (el as HTMLElement).click());
const byText = (sel: string, text: string) => [...root.querySelectorAll<HTMLElement>(sel)].find((e) => e.textContent?.includes(text));

describe('CalendarView', () => {
  const events = [
    ev('Holiday', local(2025, 9, 10), local(2025, 9, 11), { allDay: true }),
    ev('Standup', local(2025, 9, 10, 9), local(2025, 9, 10, 9, 15), { link: 'https://meet.google.com/a-b-c' }),
    ev('Review', local(2025, 9, 10, 9, 30), local(2025, 9, 10, 11), { location: 'Ruang 3' }),
    ev('Deadline', local(2025, 9, 10, 17), local(2025, 9, 10, 17)),
    ev('Next week', local(2025, 9, 17, 9), local(2025, 9, 17, 10)),
  ];

  it('draws six Monday-first weeks with today selected and up to three dots a day', () => {
    mount(CalendarView, { events });
    expect(root.querySelector('.cal-l .cal-title')?.textContent).toBe('September 2025');
    expect(texts('.cal-wd')).toEqual(['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun']);
    const cells = root.querySelectorAll('.cal-d');
    expect(cells).toHaveLength(42);
    expect(cells[0]?.textContent).toBe('1');
    expect(root.querySelectorAll('.cal-d.out')).toHaveLength(42 - 30);
    const today = root.querySelector('.cal-d.today.sel');
    expect(today?.textContent).toBe('10');
    expect(today?.querySelectorAll('.cal-dots > i')).toHaveLength(3);
  });

  it('lists the day: all day first, past, live and later rows, Join only with a link', () => {
    mount(CalendarView, { events });
    expect(root.querySelector('.cal-r .cal-title')?.textContent).toBe('Wednesday, September 10');
    expect(root.querySelector('.cal-r .cal-h .small')?.textContent).toBe('4 events');
    const rows = [...root.querySelectorAll('.cal-ev')];
    expect(rows.map((r) => [r.className, r.querySelector('.cal-time')?.textContent])).toEqual([
      ['cal-ev', 'All day'],
      ['cal-ev past', '09:00 – 09:15'],
      ['cal-ev live', '09:30 – 11:00'],
      ['cal-ev', '17:00'],
    ]);
    expect(rows[2]?.textContent).toContain('Ruang 3');
    expect(rows.map((r) => !!r.querySelector('.cal-join'))).toEqual([false, true, false, false]);
    expect(root.querySelector('.cal-foot')?.textContent).toBe('Synced 09:55');
    click(rows[1]?.querySelector('.cal-join'));
    expect(host?.calls).toEqual([{ cmd: 'open_url', args: { url: 'https://meet.google.com/a-b-c' } }]);
  });

  it('selects a clicked day without changing the month, and walks months and back to today', () => {
    mount(CalendarView, { events });
    click(byText('.cal-d', '17'));
    expect(root.querySelector('.cal-d.sel')?.textContent).toBe('17');
    expect(texts('.cal-ev b')).toEqual(['Next week']);
    click(root.querySelector('[aria-label="Next month"]'));
    click(root.querySelector('[aria-label="Next month"]'));
    expect(root.querySelector('.cal-l .cal-title')?.textContent).toBe('November 2025');
    click(byText('.cal-nav button', 'Today'));
    expect(root.querySelector('.cal-l .cal-title')?.textContent).toBe('September 2025');
    expect(root.querySelector('.cal-d.sel')?.textContent).toBe('10');
  });

  const cut = (...series: number[]) => series.map((n, i) => ({ source: `S${i}`, series: n }));
  it.each([
    ['en', 4000, '', [], 'Synced 09:55 · 4000 events not shown'],
    ['en', 1, '', [], 'Synced 09:55 · 1 event not shown'],
    ['id', 4000, '', [], 'Disinkronkan 09:55 · 4000 acara tidak ditampilkan'],
    ['en', 12, 'B: server responded with HTTP 404', [], 'B: server responded with HTTP 404 · 12 events not shown'],
    ['en', 0, '', [], 'Synced 09:55'],
    // Series the work bound ended are said too, counted over all sources.
    ['en', 7, '', cut(2, 1), 'Synced 09:55 · 7 events not shown · 3 series too costly to read in full'],
    ['id', 0, '', cut(1), 'Disinkronkan 09:55 · 1 seri terlalu berat untuk dibaca utuh'],
  ] as const)('says under the list when events were left out (%s, %i)', (lang, calOmitted, calError, calCut, text) => {
    mount(CalendarView, { events, lang });
    act(() => calendarSyncStore.set({ calOmitted, calError, calCut }));
    expect(root.querySelector('.cal-foot')?.textContent).toBe(text);
  });

  it('invites a desktop user without sources to connect, and shows a failure under the list', () => {
    mount(CalendarView);
    expect(root.querySelector('.cal-list')?.textContent).toContain('No calendar connected yet.');
    click(byText('.cal-list button', 'Connect calendar'));
    expect(uiStore.get()).toMatchObject({ view: 'settings', settingsTab: 'cal' });
    act(() => {
      settingsStore.set((s) => ({ calendar: { ...s.calendar, sources: [{ id: 'a', name: 'A', url: 'https://a.test/x.ics' }] } }));
      calendarSyncStore.set({ calSync: 'loading', calError: 'A: server responded with HTTP 404' });
    });
    expect(root.querySelector('.cal-list')?.textContent).toBe('A free day.');
    expect(root.querySelector('.cal-foot .down')?.textContent).toBe('A: server responded with HTTP 404');
    expect(root.querySelector<HTMLButtonElement>('[aria-label="Sync now"]')?.disabled).toBe(true);
  });
});

describe('CalendarSlot', () => {
  it.each([
    ['in progress', local(2025, 9, 10, 9, 50), 'in progress', 'chip'],
    ['starting within 15 minutes, in gold', local(2025, 9, 10, 10, 10), '10:10 · 10m', 'chip gold'],
    ['later', local(2025, 9, 10, 14), '14:00 · 4h 0m', 'chip'],
  ])('shows the next event %s', (_, start, chip, cls) => {
    mount(CalendarSlot, { events: [ev('Sprint review', start, start + hour)] });
    expect(root.querySelector('.mtxt')?.textContent).toBe('Sprint review');
    expect(root.querySelector('.chip')?.textContent).toBe(chip);
    expect(root.querySelector('.chip')?.className).toBe(cls);
  });

  it('shows nothing for an event more than 12 hours away', () => {
    mount(CalendarSlot, { events: [ev('Tomorrow', now + 13 * hour, now + 14 * hour)] });
    expect(root.innerHTML).toBe('');
  });
});

describe('CalendarSettingsTab', () => {
  const type = (el: HTMLInputElement | null, value: string) =>
    void act(() => {
      el!.value = value;
      el!.dispatchEvent(new Event('input'));
    });
  const [nameField, urlField] = [() => root.querySelector<HTMLInputElement>('.cal-form input:first-child'), () => root.querySelector<HTMLInputElement>('.cal-url')];

  it('refuses another scheme and adds nothing, then adds with the host as the name and Enter', () => {
    mount(CalendarSettingsTab);
    const addButton = () => byText('.cal-form button', 'Add calendar') as HTMLButtonElement;
    expect(addButton().disabled).toBe(true);
    type(urlField(), 'http://calendar.example.test/basic.ics');
    click(addButton());
    expect(root.querySelector('.cal-status')?.textContent).toBe('The address must start with https:// or webcal://');
    expect(settingsStore.get().calendar.sources).toEqual([]);

    type(urlField(), '  WEBCAL://calendar.example.test/private-abc/basic.ics ');
    void act(() => void urlField()!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' })));
    const [added] = settingsStore.get().calendar.sources;
    expect(added).toMatchObject({ name: 'calendar.example.test', url: 'WEBCAL://calendar.example.test/private-abc/basic.ics' });
    expect(added?.id).toMatch(/^[0-9a-z]{1,8}$/);
    expect([nameField()?.value, urlField()?.value, root.querySelector('.cal-status')?.textContent]).toEqual(['', '', '']);
    // The row shows the host only: the address is a secret.
    expect(root.querySelector('.st-desc')?.textContent).toBe('calendar.example.test');
    expect(root.textContent).not.toContain('private-abc');
  });

  it('keeps a typed name, deletes a source, and sets the reminder lead', () => {
    mount(CalendarSettingsTab);
    type(nameField(), ' Kerja ');
    type(urlField(), 'https://a.test/x.ics');
    click(byText('.cal-form button', 'Add calendar'));
    expect(settingsStore.get().calendar.sources.map((c) => c.name)).toEqual(['Kerja']);
    click(byText('.st-row button', 'Delete'));
    expect(settingsStore.get().calendar.sources).toEqual([]);
    click(byText('.seg button', '30m'));
    expect(settingsStore.get().calendar.remindMin).toBe(30);
    expect(texts('.seg button')).toEqual(['Off', '5m', '10m', '15m', '30m']);
  });

  it('sums up the last sync, and shows a failure instead', () => {
    mount(CalendarSettingsTab, { events: [ev('A', now, now + hour), ev('B', now, now + hour)] });
    expect(root.querySelector('.cal-status')?.textContent).toBe('2 events in the next 75 days · synced 09:55');
    act(() => calendarSyncStore.set({ calError: 'A: not a valid iCal file' }));
    expect(root.querySelector('.cal-status')?.textContent).toBe('A: not a valid iCal file');
    act(() => calendarSyncStore.set({ calError: '', calCut: [{ source: 'Kerja', series: 4 }] }));
    expect(texts('.cal-status > div')).toEqual(['2 events in the next 75 days · synced 09:55', 'Kerja: 4 series too costly to read in full']);
  });
});
