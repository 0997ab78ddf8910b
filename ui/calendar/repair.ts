// The calendar's stored sources and events made usable. A source without a
// text address cannot be downloaded, and an event whose start no calendar
// holds cannot be placed on a day or put in a reminder; every other field of
// either takes a default.
import type { Settings, UserData } from '../state/records';
import {
  changedFields,
  clampInt,
  freshId,
  isBool,
  isFilledText,
  isInstant,
  isText,
  mendList,
  type EntryShape,
} from '../state/repair';
import type { CalEvent, CalendarSource } from './records';

/** Minutes before an event: off (0) up to the longest choice of the settings tab. */
export const remindMinRange = [0, 30] as const;

/** The name a source without one shows: its address's host, else the address itself. */
export function nameFromAddress(url: string): string {
  try {
    return new URL(url.replace(/^webcal:/i, 'https:')).hostname || url;
  } catch {
    return url;
  }
}

/** A source is its address; a missing id is made up, a missing name read from the address. */
export const sourceShape: EntryShape = {
  unique: 'id',
  needs: { url: isFilledText },
  fills: { id: [isText, freshId], name: [isText, (e) => nameFromAddress(e.url as string)] },
};

/**
 * An event is its id and its start. A missing end is its start, a missing
 * title or source empty, a missing whole-day flag false; a place or link that
 * is no text (a null) reads as none.
 */
export const eventShape: EntryShape = {
  unique: 'id',
  needs: { id: isText, start: isInstant },
  fills: {
    title: [isText, () => ''],
    end: [isInstant, (e) => e.start],
    allDay: [isBool, () => false],
    source: [isText, () => ''],
  },
  may: { location: isText, link: isText },
};

export function repairCalendarSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  const c = loaded.calendar;
  const sources = mendList<CalendarSource>(c.sources, sourceShape);
  const remindMin = clampInt(c.remindMin, ...remindMinRange, defaults.calendar.remindMin);
  if (sources === c.sources && remindMin === c.remindMin) return {};
  return { calendar: { ...c, sources, remindMin } };
}

export function repairCalendarData(loaded: UserData, defaults: UserData): Partial<UserData> {
  return changedFields(loaded, {
    events: mendList<CalEvent>(loaded.events, eventShape),
    eventsAt: isInstant(loaded.eventsAt) && loaded.eventsAt >= 0 ? loaded.eventsAt : defaults.eventsAt,
  });
}
