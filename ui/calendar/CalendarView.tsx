// The calendar view: a month grid with event dots beside the chosen day's events.
import { useState } from 'preact/hooks';
import { isDesktop, openUrl } from '../host/bridge';
import { fmtClock, noInstant } from '../i18n/format';
import { localeTag, localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { ShownRows } from '../kit/shownRows';
import type { CalEvent } from './records';
import { uiStore, useData, useSettings } from '../state/stores';
import { isInstant, useNow } from '../i18n/time';
import { dayEvents, dayStart, syncCalendars } from './calendar';
import { useCalendarSync } from './store';
import { monthCells, shiftMonth, weekdayHeaders } from './month';
import './calendar.css';

const formats = new Map<string, Intl.DateTimeFormat>();

function format(t: number, options: Intl.DateTimeFormatOptions, key: string): string {
  if (!isInstant(t)) return noInstant;
  const id = `${localeTag()}:${key}`;
  let f = formats.get(id);
  if (!f) {
    f = new Intl.DateTimeFormat(localeTag(), options);
    formats.set(id, f);
  }
  return f.format(t);
}

const monthTitle = (t: number) => format(t, { month: 'long', year: 'numeric' }, 'month');
const dayTitle = (t: number) => format(t, { weekday: 'long', day: 'numeric', month: 'long' }, 'day');

export function eventTimeText(e: CalEvent): string {
  if (e.allDay) return localize('Seharian');
  return e.end > e.start ? `${fmtClock(e.start)} – ${fmtClock(e.end)}` : fmtClock(e.start);
}

export function CalendarView() {
  const now = useNow(30_000);
  const events = useData((s) => s.events);
  const [shown, setShown] = useState(() => ({ year: new Date(now).getFullYear(), month0: new Date(now).getMonth() }));
  const [selected, setSelected] = useState(() => dayStart(now));
  const today = dayStart(now);

  const goToday = () => {
    const d = new Date(now);
    setShown({ year: d.getFullYear(), month0: d.getMonth() });
    setSelected(today);
  };
  const prev = localize('Bulan sebelumnya');
  const next = localize('Bulan berikutnya');

  return (
    <div class="calv">
      <section class="cal-l">
        <header class="cal-h">
          <h3 class="cal-title">{monthTitle(new Date(shown.year, shown.month0, 15).getTime())}</h3>
          <div class="cal-nav">
            <button type="button" class="icon-btn sm" aria-label={prev} title={prev} onClick={() => setShown(shiftMonth(shown.year, shown.month0, -1))}>
              <Icon name="chev-l" size={14} />
            </button>
            <button type="button" class="chip-b" onClick={goToday}>
              {localize('Hari ini')}
            </button>
            <button type="button" class="icon-btn sm" aria-label={next} title={next} onClick={() => setShown(shiftMonth(shown.year, shown.month0, 1))}>
              <Icon name="chev-r" size={14} />
            </button>
          </div>
        </header>
        <MonthGrid year={shown.year} month0={shown.month0} today={today} selected={selected} events={events} onPick={setSelected} />
      </section>
      <DayPanel day={selected} events={events} now={now} />
    </div>
  );
}

interface MonthGridProps {
  year: number;
  month0: number;
  today: number;
  selected: number;
  events: readonly CalEvent[];
  onPick: (day: number) => void;
}

function MonthGrid({ year, month0, today, selected, events, onPick }: MonthGridProps) {
  return (
    <div class="cal-grid">
      {weekdayHeaders(localeTag()).map((name) => (
        <span key={name} class="cal-wd">
          {name}
        </span>
      ))}
      {monthCells(year, month0).map((day) => {
        const date = new Date(day);
        const dots = Math.min(3, dayEvents(events, day).length);
        const cls = ['cal-d', date.getMonth() !== month0 && 'out', day === today && 'today', day === selected && 'sel'];
        return (
          <button type="button" key={day} class={cls.filter(Boolean).join(' ')} data-day={day} onClick={() => onPick(day)}>
            <span class="num">{date.getDate()}</span>
            {dots > 0 && (
              <span class="cal-dots">
                {Array.from({ length: dots }, (_, i) => (
                  <i key={i} />
                ))}
              </span>
            )}
          </button>
        );
      })}
    </div>
  );
}

function DayPanel({ day, events, now }: { day: number; events: readonly CalEvent[]; now: number }) {
  const sources = useSettings((s) => s.calendar.sources);
  const calSync = useCalendarSync((s) => s.calSync);
  const calError = useCalendarSync((s) => s.calError);
  const calOmitted = useCalendarSync((s) => s.calOmitted);
  const cutSeries = useCalendarSync((s) => s.calCut.reduce((n, c) => n + c.series, 0));
  const eventsAt = useData((s) => s.eventsAt);
  const list = dayEvents(events, day);
  const loading = calSync === 'loading';
  const syncLabel = localize('Sinkronkan sekarang');

  let body;
  if (isDesktop && sources.length === 0) {
    body = (
      <Empty icon="calendar" size={26}>
        {localize('Belum ada kalender terhubung.')}
        <button type="button" class="btn cal-connect" onClick={() => uiStore.set({ view: 'settings', settingsTab: 'cal' })}>
          {localize('Hubungkan kalender')}
        </button>
      </Empty>
    );
  } else if (list.length === 0) {
    body = <Empty icon="calendar">{localize('Hari yang lapang.')}</Empty>;
  } else {
    // Another day is another list: its rows are measured afresh.
    body = <ShownRows key={day} count={list.length} row={(i) => <EventRow key={list[i]!.id} event={list[i]!} now={now} />} />;
  }

  return (
    <section class="cal-r">
      <header class="cal-h">
        <div>
          <h3 class="cal-title">{dayTitle(day)}</h3>
          <div class="small dim">{list.length > 0 ? localize('{n} acara', { n: list.length }) : localize('Tidak ada acara')}</div>
        </div>
        <button type="button" class="icon-btn" title={syncLabel} aria-label={syncLabel} disabled={loading} onClick={() => void syncCalendars()}>
          <Icon name="refresh" size={15} class={loading ? 'spin' : undefined} />
        </button>
      </header>
      {/* Reached by Tab, so the keys scroll a day whose rows hold no control. */}
      <div class="cal-list" tabIndex={0}>
        {body}
      </div>
      <footer class="cal-foot small">
        {calError ? <span class="down">{calError}</span> : eventsAt > 0 ? <span class="dim">{localize('Disinkronkan {t}', { t: fmtClock(eventsAt) })}</span> : null}
        {calOmitted > 0 && (
          <span class="dim cal-omitted">
            {calError || eventsAt > 0 ? ' · ' : ''}
            {localize('{n} acara tidak ditampilkan', { n: calOmitted })}
          </span>
        )}
        {cutSeries > 0 && (
          <span class="dim cal-cut">
            {calError || eventsAt > 0 || calOmitted > 0 ? ' · ' : ''}
            {localize('{n} seri terlalu berat untuk dibaca utuh', { n: cutSeries })}
          </span>
        )}
      </footer>
    </section>
  );
}

function EventRow({ event: e, now }: { event: CalEvent; now: number }) {
  const past = !e.allDay && e.end <= now;
  const live = !e.allDay && e.start <= now && now < e.end;
  return (
    <div class={['cal-ev', past && 'past', live && 'live'].filter(Boolean).join(' ')}>
      <span class="cal-time num">{eventTimeText(e)}</span>
      <div class="cal-main">
        <b class="cal-line" dir="auto">
          {e.title}
        </b>
        {!e.link && e.location && (
          <div class="small cal-line" dir="auto">
            {e.location}
          </div>
        )}
        <div class="small dim cal-line" dir="auto">
          {e.source}
        </div>
      </div>
      {e.link && (
        <button type="button" class="btn cal-join" onClick={() => openUrl(e.link!)}>
          <Icon name="video" size={13} />
          {localize('Gabung')}
        </button>
      )}
    </div>
  );
}
