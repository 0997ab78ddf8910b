// One pointer listener for the whole page. Inside the desktop program the host
// reports the pointer wherever it is on the screen; in a plain browser only
// the page's own pointer moves are known.
import { isDesktop, listenPayload } from '../host/bridge';
import type { CursorPos } from '../host/contract';
import { contained, debugLog } from '../kit/debugLog';

type Listener = (pos: CursorPos) => void;

// Wrapped entries, so the same callback subscribed twice is released one at a time.
const subscribers = new Set<{ cb: Listener }>();
let last: CursorPos | null = null;
let started = false;

// One subscriber that throws must not stop the others' eyes or edges from following.
function publish(pos: CursorPos): void {
  last = pos;
  for (const entry of [...subscribers]) contained('cursor', () => entry.cb(pos));
}

function startListener(): void {
  if (isDesktop) {
    listenPayload('cursor://pos', publish).catch((err: unknown) => debugLog('listen cursor://pos', err));
  } else if (typeof window === 'object') {
    window.addEventListener('pointermove', (e) => publish({ x: e.clientX, y: e.clientY }), { passive: true });
  }
}

/**
 * Adds a callback for pointer positions (CSS px from the window's top-left).
 * A subscriber arriving after the first position gets the last one at once.
 */
export function subscribeCursor(cb: Listener): () => void {
  if (!started) {
    started = true;
    startListener();
  }
  const entry = { cb };
  subscribers.add(entry);
  if (last) {
    const pos = last;
    contained('cursor', () => cb(pos));
  }
  return () => {
    subscribers.delete(entry);
  };
}

/** Forgets everything, so each test starts with a hub that has not listened yet. */
export function resetCursorHubForTests(): void {
  subscribers.clear();
  last = null;
  started = false;
}
