// The same feed expanded by ical.js, a widely used iCalendar library, for the
// differential test and the benchmark (never part of the page). Unlike our
// reader it reads the feed's VTIMEZONE blocks and ties overrides to their series.
import ICAL from 'ical.js';

export interface Instance {
  uid: string;
  start: number;
  end: number;
  allDay: boolean;
}

/** Every occurrence overlapping [from, to], both ends included. */
export function referenceInstances(text: string, from: number, to: number): Instance[] {
  const calendar = new ICAL.Component(ICAL.parse(text));
  for (const zone of calendar.getAllSubcomponents('vtimezone')) ICAL.TimezoneService.register(zone);
  const masters = new Map<string, InstanceType<typeof ICAL.Event>>();
  const overrides: InstanceType<typeof ICAL.Event>[] = [];
  for (const component of calendar.getAllSubcomponents('vevent')) {
    // Left to itself, ical.js relates every override in the feed to every series, whatever its
    // UID; an empty list turns that off, and each override is related to its own series below.
    const event = new ICAL.Event(component, { strictExceptions: true, exceptions: [] });
    if (event.isRecurrenceException()) overrides.push(event);
    else masters.set(event.uid, event);
  }
  for (const o of overrides) masters.get(o.uid)?.relateException(o);

  const out: Instance[] = [];
  const add = (uid: string, component: InstanceType<typeof ICAL.Component>, start: InstanceType<typeof ICAL.Time>, end: InstanceType<typeof ICAL.Time>) => {
    if (String(component.getFirstPropertyValue('status') ?? '').toUpperCase() === 'CANCELLED') return;
    const s = start.toJSDate().getTime();
    const e = end.toJSDate().getTime();
    if (e >= from && s <= to) out.push({ uid, start: s, end: e, allDay: start.isDate });
  };
  for (const event of masters.values()) {
    if (!event.isRecurring()) {
      add(event.uid, event.component, event.startDate, event.endDate);
      continue;
    }
    const walk = event.iterator();
    for (let found = walk.next(); found; found = walk.next()) {
      // An RDATE period comes as a period: its start is the occurrence's.
      const next = found instanceof ICAL.Period ? found.start : found;
      if (next.toJSDate().getTime() > to) break;
      const details = event.getOccurrenceDetails(next);
      add(event.uid, details.item.component, details.startDate, details.endDate);
    }
  }
  // An override whose series is not in the feed stands alone.
  for (const o of overrides) if (!masters.has(o.uid)) add(o.uid, o.component, o.startDate, o.endDate);
  return out;
}
