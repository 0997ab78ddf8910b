// The calendar download's progress, apart from the shared UI state so a sync
// wakes only the views that show it.
import { createStore, useStore, type Store } from '../state/store';

export interface CalendarSyncState {
  calSync: 'idle' | 'loading' | 'ok' | 'error';
  calError: string;
  /** Events of the window that the last stored sync left out (too many to keep). */
  calOmitted: number;
  /** Per source of the last stored sync, how many series the work bound ended before their own end. */
  calCut: readonly CutSource[];
}

export interface CutSource {
  source: string;
  series: number;
}

// Assigned with the shared stores at page start.
export let calendarSyncStore: Store<CalendarSyncState>;

export function createCalendarStores(): void {
  calendarSyncStore = createStore<CalendarSyncState>({ calSync: 'idle', calError: '', calOmitted: 0, calCut: [] });
}

export function useCalendarSync<S>(selector: (s: CalendarSyncState) => S): S {
  return useStore(calendarSyncStore, selector);
}
