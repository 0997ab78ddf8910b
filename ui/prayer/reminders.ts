// Reminders before and at each prayer, checked every few seconds by the
// background wiring. Each fires once per prayer for the page's life.
import type { NewAlert } from '../state/alerts';
import { fmtClock } from '../i18n/format';
import { localize } from '../i18n/language';
import type { City } from '../state/records';
import type { SoundName } from '../kit/sound';
import { dailyPrayers, prayerDays, prayerNames, type PrayerKey } from './prayerTimes';
import type { PrayerSettings } from './records';

/** How long after its moment a reminder may still fire: a few checks' worth. */
export const reminderWindowMs = 90_000;

export interface ReminderDeps {
  now(): number;
  settings(): { city: City; prayer: PrayerSettings };
  /** Whether the media session says something plays. */
  playing(): boolean;
  alert(alert: NewAlert): void;
  sound(name: SoundName): void;
  pauseMedia(): void;
}

/** Answers the check; the set of reminders already given lives in it. */
export function createPrayerReminders(deps: ReminderDeps): () => void {
  const reminded = new Set<string>();
  const once = (key: string) => {
    if (reminded.has(key)) return false;
    reminded.add(key);
    return true;
  };

  return () => {
    const now = deps.now();
    const { city, prayer } = deps.settings();
    // Yesterday's isha can fall after local midnight, and for a city far east of the machine's zone
    // tomorrow's fajr before it: every list whose prayers can be near now is looked at.
    const due = prayerDays(now, city.lat, city.lon, prayer.method, prayer.hanafi).flatMap((times) =>
      dailyPrayers.map((key) => [key, times[key]] as const),
    );
    const open = { label: localize('Buka'), kind: 'view', value: 'prayer' } as const;
    const pre = prayer.preMinutes * 60_000;

    // Several prayers can fall due in one check (under the midnight sun the times collapse
    // into minutes): each is marked as given, but only the latest is announced, with one sound.
    let at: { key: PrayerKey; t: number } | undefined;
    let before: { key: PrayerKey; t: number } | undefined;
    for (const [key, t] of due) {
      // Keyed by the prayer's own instant: a window that straddles midnight (local or UTC) is still one prayer.
      if (now - t >= 0 && now - t < reminderWindowMs && once(`${t}-${key}-at`) && (!at || t >= at.t)) at = { key, t };
      const left = t - now;
      if (pre > 0 && left > pre - reminderWindowMs && left <= pre && once(`${t}-${key}-pre`) && (!before || t >= before.t)) {
        before = { key, t };
      }
    }
    const soon = before && localize('{n} menit lagi {x}', { n: prayer.preMinutes, x: prayerNames()[before.key] });
    // One check makes at most one sound: a prayer that is due and the reminder before the next one
    // (minutes apart where the times crowd together near the poles) share the prayer's announcement.
    if (at) {
      if (prayer.notify) {
        deps.alert({
          key: 'prayer',
          icon: 'moon',
          title: localize('Waktu {x}', { x: prayerNames()[at.key] }),
          text: [fmtClock(at.t), city.name, ...(soon ? [soon] : [])].join(' · '),
          tone: 'gold',
          ttl: 12_000,
          action: open,
        });
        deps.sound('adhan');
      }
      if (prayer.autoPause && deps.playing()) deps.pauseMedia();
    } else if (before && soon && prayer.notify) {
      deps.alert({ key: 'prayer-pre', icon: 'moon', title: soon, text: fmtClock(before.t), tone: 'gold', ttl: 7000, action: open });
      deps.sound('soft');
    }
  };
}
