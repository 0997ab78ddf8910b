// Focus: the pomodoro timer, the stopwatch, the task list with its reminders,
// the water counter and the command box. The timers' fast state is the timer
// store in state/live.ts, which the carousel reads.
import { invokeSafe } from '../host/bridge';
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { uiStore } from '../state/stores';
import { checkTaskReminders, tickTimer } from './actions';
import { focusTexts } from './texts';
import { FocusSlot } from './FocusSlot';
import { repairFocusData, repairFocusSettings } from './repair';

export const focus: Feature = {
  id: 'focus',
  rail: { icon: 'timer', label: () => localize('Fokus') },
  view: () => import('./FocusView').then((m) => m.FocusView),
  settingsTab: {
    id: 'focus',
    label: () => localize('Fokus'),
    place: 80,
    body: () => import('./FocusSettingsTab').then((m) => m.FocusSettingsTab),
  },
  slot: { id: 'focus', widget: FocusSlot },
  settings: () => ({ pomodoro: { focus: 25, short: 5, long: 15, longEvery: 4 } }),
  repairSettings: repairFocusSettings,
  userData: () => ({ todos: [], focusToday: { date: '', sessions: 0 } }),
  repairData: repairFocusData,
  uiState: () => ({ captureTick: 0 }),
  handlers: {
    tickPomodoro: () => tickTimer(),
    checkTaskReminders: () => checkTaskReminders(),
    quickCapture() {
      uiStore.set((s) => ({ mode: 'open', view: 'focus', captureTick: s.captureTick + 1 }));
      void invokeSafe('focus_window', {});
    },
  },
  dictionary: { Fokus: 'Focus', ...focusTexts },
};
