// Prayer times and their reminders.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';

export const prayer: Feature = {
  id: 'prayer',
  rail: { icon: 'moon', label: () => localize('Shalat') },
  homeCard: { area: 'b-prayer', icon: 'moon' },
  settingsTab: { id: 'prayer', label: () => localize('Shalat'), place: 40 },
  settings: () => ({
    prayer: { method: 'kemenag', hanafi: false, notify: true, autoPause: true, preMinutes: 10 },
  }),
  dictionary: { Shalat: 'Prayer' },
};
