// Prayer times: calculation method, school and reminders.
export type PrayerMethod = 'kemenag' | 'mwl' | 'isna' | 'makkah';

export interface PrayerSettings {
  method: PrayerMethod;
  hanafi: boolean;
  notify: boolean;
  autoPause: boolean;
  preMinutes: number;
}

export interface PrayerPart {
  prayer: PrayerSettings;
}

declare module '../state/records' {
  interface Settings extends PrayerPart {}
}
