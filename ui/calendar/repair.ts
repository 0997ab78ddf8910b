// The calendar's stored sources and events made usable. A source without a
// text address cannot be downloaded or named, and an event whose times no
// calendar holds cannot be placed on a day or put in a reminder.
import type { Settings, UserData } from '../state/records';
import { changedFields, clampInt, isBool, isInstant, isOptionalText, isRecord, isText, keepWhere } from '../state/repair';
import type { CalEvent, CalendarSource } from './records';

/** Minutes before an event: off (0) up to the longest choice of the settings tab. */
export const remindMinRange = [0, 30] as const;

export function isCalendarSource(v: unknown): v is CalendarSource {
  return isRecord(v) && isText(v.id) && isText(v.name) && isText(v.url);
}

export function isCalEvent(v: unknown): v is CalEvent {
  return (
    isRecord(v) &&
    isText(v.id) &&
    isText(v.title) &&
    isInstant(v.start) &&
    isInstant(v.end) &&
    isBool(v.allDay) &&
    isOptionalText(v.location) &&
    isOptionalText(v.link) &&
    isText(v.source)
  );
}

export function repairCalendarSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  const c = loaded.calendar;
  const sources = keepWhere(c.sources, isCalendarSource);
  const remindMin = clampInt(c.remindMin, ...remindMinRange, defaults.calendar.remindMin);
  if (sources === c.sources && remindMin === c.remindMin) return {};
  return { calendar: { ...c, sources, remindMin } };
}

export function repairCalendarData(loaded: UserData, defaults: UserData): Partial<UserData> {
  return changedFields(loaded, {
    events: keepWhere(loaded.events, isCalEvent),
    eventsAt: isInstant(loaded.eventsAt) && loaded.eventsAt >= 0 ? loaded.eventsAt : defaults.eventsAt,
  });
}
