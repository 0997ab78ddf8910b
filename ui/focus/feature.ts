// Focus: the pomodoro timer, the stopwatch and the task list. The timers'
// fast state is the timer store in state/live.ts, which the carousel reads.
import { localize } from '../i18n/language';
import { invokeSafe } from '../host/bridge';
import type { Feature } from '../state/registry';
import { uiStore } from '../state/stores';

export const focus: Feature = {
  id: 'focus',
  rail: { icon: 'timer', label: () => localize('Fokus') },
  settingsTab: { id: 'focus', label: () => localize('Fokus'), place: 80 },
  settings: () => ({ pomodoro: { focus: 25, short: 5, long: 15, longEvery: 4 } }),
  userData: () => ({ todos: [], focusToday: { date: '', sessions: 0 } }),
  uiState: () => ({ captureTick: 0 }),
  handlers: {
    quickCapture() {
      uiStore.set((s) => ({ mode: 'open', view: 'focus', captureTick: s.captureTick + 1 }));
      void invokeSafe('focus_window', {});
    },
  },
  dictionary: { Fokus: 'Focus' },
};
