// The chat in progress, apart from the shared UI state so streamed text wakes
// only the views that show it.
import { createStore } from '../state/store';

export interface ChatState {
  /** The id of the answer being streamed, or null. */
  aiBusy: string | null;
}

export const chatStore = createStore<ChatState>({ aiBusy: null });
