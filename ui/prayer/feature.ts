// Prayer times: the closed slot, the home card, the view, the settings tab
// (which also chooses the city the weather follows) and the reminders.
import { localize } from '../i18n/language';
import { mediaControl } from '../music/mediaControl';
import { playSound } from '../kit/sound';
import { pushAlert } from '../state/alerts';
import { mediaStore } from '../state/live';
import type { Feature } from '../state/registry';
import { settingsStore } from '../state/stores';
import { PrayerSlot } from './PrayerSlot';
import { createPrayerReminders } from './reminders';
import { repairPrayerSettings } from './repair';
import { prayerTexts } from './texts';

let check: (() => void) | undefined;

/** Reads the settings and the media state itself; the set of reminders given lives for the page. */
export function checkPrayerReminders(): void {
  check ??= createPrayerReminders({
    now: () => Date.now(),
    settings: () => settingsStore.get(),
    playing: () => mediaStore.get().media?.playing === true,
    alert: (a) => void pushAlert(a),
    sound: (s) => playSound(s),
    pauseMedia: () => void mediaControl('pause'),
  });
  check();
}

export const prayer: Feature = {
  id: 'prayer',
  rail: { icon: 'moon', label: () => localize('Shalat') },
  view: () => import('./PrayerViews').then((m) => m.PrayerView),
  homeCard: { area: 'b-prayer', icon: 'moon', card: () => import('./PrayerViews').then((m) => m.HomePrayerCard) },
  settingsTab: {
    id: 'prayer',
    label: () => localize('Shalat'),
    place: 40,
    body: () => import('./PrayerSettingsTab').then((m) => m.PrayerSettingsTab),
  },
  slot: { id: 'prayer', widget: PrayerSlot },
  handlers: { checkPrayerReminders },
  settings: () => ({
    prayer: { method: 'kemenag', hanafi: false, notify: true, autoPause: true, preMinutes: 10 },
  }),
  repairSettings: repairPrayerSettings,
  dictionary: { Shalat: 'Prayer', ...prayerTexts },
};
