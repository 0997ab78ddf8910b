// The home grid's clock: time, Hijri date, the next event of the coming day,
// and today's open tasks and finished focus periods.
import { nextEvent } from '../calendar/calendar';
import { readTodos } from '../focus/todos';
import { fmtClock, pad2 } from '../i18n/format';
import { localize } from '../i18n/language';
import { todayKey, useNow } from '../i18n/time';
import { Icon } from '../kit/icons';
import { Card } from '../kit/primitives';
import { hijriDate } from '../prayer/prayerTimes';
import { openView, useData } from '../state/stores';
import './clockCard.css';

const eventWindowMs = 86_400_000;

/** Open tasks among the well-formed ones: the same ones the task card lists. */
function countOpen(todos: unknown): number {
  return readTodos(todos).filter((t) => !t.done).length;
}

export function ClockCard() {
  const now = useNow(1000);
  const open = useData((d) => countOpen(d.todos));
  const sessions = useData((d) => {
    const today = d.focusToday;
    return today?.date === todayKey(now) && typeof today.sessions === 'number' ? today.sessions : 0;
  });
  const event = nextEvent(eventWindowMs, now);
  const d = new Date(now);
  return (
    <Card class="b-clock clock-card">
      <div class="cc-time num">
        {pad2(d.getHours())}:{pad2(d.getMinutes())}
        <span class="cc-sec">{pad2(d.getSeconds())}</span>
      </div>
      <div class="cc-hijri">{hijriDate(now)}</div>
      {event && (
        <button type="button" class="cc-event" title={event.title} onClick={() => openView('calendar')}>
          <Icon name="calendar" size={12} />
          <b>{fmtClock(event.start)}</b>
          <span class="trunc" dir="auto">
            {event.title}
          </span>
        </button>
      )}
      <div class="chips">
        <button type="button" class="chip cc-tasks" onClick={() => openView('focus')}>
          <Icon name="check" size={12} />
          <span>{localize('{n} tugas', { n: open })}</span>
        </button>
        <span class="chip cc-sessions">
          <Icon name="timer" size={12} />
          <span>{localize('{n} sesi', { n: sessions })}</span>
        </span>
      </div>
    </Card>
  );
}
