// The chat in progress, apart from the shared UI state so streamed text wakes
// only the views that show it.
import { createStore, type Store } from '../state/store';

export interface ChatState {
  /** The id of the answer being streamed, or null. */
  aiBusy: string | null;
}

// Assigned with the shared stores at page start.
export let chatStore: Store<ChatState>;

export function createChatStores(): void {
  chatStore = createStore<ChatState>({ aiBusy: null });
}
