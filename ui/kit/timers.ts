// Every timer of the page starts here. A delay is clamped to what a timer can
// hold: the engines take anything past 2^31 − 1 ms as about 1 ms, so a huge
// stored period would otherwise fire without pause. A caller whose delay comes
// from a stored value also names the least it may be.

export const maxDelayMs = 2 ** 31 - 1;

/** The delay a timer is given: within `min`..2^31 − 1 ms; a delay that is no number takes `min`. */
export function clampDelay(ms: number, min = 0): number {
  const floor = Math.min(Math.max(0, min), maxDelayMs);
  if (Number.isNaN(ms)) return floor;
  return Math.min(maxDelayMs, Math.max(floor, ms));
}

/** Runs `fn` once after `ms`; answers the cancel. */
export function after(ms: number, fn: () => void, min = 0): () => void {
  const timer = setTimeout(fn, clampDelay(ms, min));
  return () => clearTimeout(timer);
}

/** Runs `fn` every `ms` (never more often than every `min`); answers the stop. */
export function repeat(ms: number, fn: () => void, min = 1): () => void {
  const timer = setInterval(fn, clampDelay(ms, Math.max(1, min)));
  return () => clearInterval(timer);
}

/** Resolves after `ms`. */
export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => after(ms, resolve));
}

/** A one-shot timer slot: starting it again cancels the one before. */
export function timerSlot(): { start(ms: number, fn: () => void): void; cancel(): void } {
  let cancel: (() => void) | undefined;
  const stop = () => {
    cancel?.();
    cancel = undefined;
  };
  return {
    start(ms, fn) {
      stop();
      cancel = after(ms, () => {
        cancel = undefined;
        fn();
      });
    },
    cancel: stop,
  };
}
