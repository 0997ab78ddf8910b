// Calendar sources and the events read from them.
export interface CalendarSource {
  id: string;
  name: string;
  url: string;
}

export interface CalendarSettings {
  sources: CalendarSource[];
  remindMin: number;
}

export interface CalEvent {
  id: string;
  title: string;
  start: number;
  end: number;
  allDay: boolean;
  location?: string;
  link?: string;
  source: string;
}

export interface CalendarPart {
  calendar: CalendarSettings;
}

export interface CalendarData {
  events: CalEvent[];
  eventsAt: number;
}

declare module '../state/records' {
  interface Settings extends CalendarPart {}
  interface UserData extends CalendarData {}
}
