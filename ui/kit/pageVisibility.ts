// Whether anyone can see the page. When the host hides its window (behind a
// full-screen application, or from the tray) the web view reports the document
// hidden; work that only feeds what is on screen rests until it shows again.
import { repeat } from './timers';

export function pageVisible(): boolean {
  return typeof document !== 'object' || document.visibilityState !== 'hidden';
}

/**
 * Runs `start` while the page is visible: at once if it is, and again each time
 * it is shown (`resumed` true then); the stop `start` answers runs when the page
 * is hidden. Answers the release, which also stops a running start.
 */
export function whileVisible(start: (resumed: boolean) => () => void): () => void {
  let stop: (() => void) | undefined;
  const sync = (resumed: boolean) => {
    if (pageVisible()) stop ??= start(resumed);
    else if (stop) {
      stop();
      stop = undefined;
    }
  };
  sync(false);
  if (typeof document !== 'object') return () => stop?.();
  const onChange = () => sync(true);
  document.addEventListener('visibilitychange', onChange);
  return () => {
    document.removeEventListener('visibilitychange', onChange);
    stop?.();
    stop = undefined;
  };
}

/**
 * An interval that rests while the page is hidden. With `catchUp` it also runs
 * once as soon as the page is shown again, so a clock is right at once.
 */
export function visibleInterval(fn: () => void, ms: number, catchUp = false): () => void {
  return whileVisible((resumed) => {
    if (resumed && catchUp) fn();
    return repeat(ms, fn);
  });
}
