// The calendar download's progress, apart from the shared UI state so a sync
// wakes only the views that show it.
import { createStore } from '../state/store';

export interface CalendarSyncState {
  calSync: 'idle' | 'loading' | 'ok' | 'error';
  calError: string;
}

export const calendarSyncStore = createStore<CalendarSyncState>({ calSync: 'idle', calError: '' });
