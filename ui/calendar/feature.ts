// Calendar: subscribed sources, upcoming events and their reminders.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { createCalendarStores } from './store';

export const calendar: Feature = {
  id: 'calendar',
  rail: { icon: 'calendar', label: () => localize('Kalender') },
  settingsTab: { id: 'cal', label: () => localize('Kalender'), place: 50 },
  settings: () => ({ calendar: { sources: [], remindMin: 10 } }),
  userData: () => ({ events: [], eventsAt: 0 }),
  createStores: createCalendarStores,
  dictionary: { Kalender: 'Calendar' },
};
