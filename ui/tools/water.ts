// The water reminder's clock. The reference time follows "now" while reminders
// are off, so the first reminder comes a full interval after they are switched
// on, never at once for the time they spent off.
import { pushAlert } from '../state/alerts';
import { localize } from '../i18n/language';
import { playSound, type SoundName } from '../kit/sound';
import { dataStore, settingsStore } from '../state/stores';
import { countToday } from '../focus/days';

export const waterCheckMs = 30_000;

/** Answers the check to run every 30 s; `start` is when the page started. */
export function createWaterReminder(start: number, play: (name: SoundName) => void = playSound): (now: number) => void {
  let since = start;
  return (now) => {
    const { enabled, everyMin, goal } = settingsStore.get().water;
    if (!enabled) {
      since = now;
      return;
    }
    if (now - since < everyMin * 60_000) return;
    since = now;
    // Counted as the water row counts, so the alert and the row never disagree.
    const count = countToday(dataStore.get().water, now);
    pushAlert({
      key: 'water',
      icon: 'droplet',
      title: localize('Waktunya minum air'),
      text: localize('{a}/{b} gelas hari ini', { a: count, b: goal }),
      tone: 'info',
      ttl: 7000,
    });
    play('soft');
  };
}
