// The last quick-capture request a command box acted on, one for the page:
// the first box that sees a newer one takes the keyboard, the others then see
// nothing new.
let lastCapture = 0;

/** True once for each new request value. */
export function claimCapture(tick: number): boolean {
  if (tick === lastCapture) return false;
  lastCapture = tick;
  return true;
}

/** A fresh page starts from no request; tests build a fresh page per case. */
export function resetCapture(): void {
  lastCapture = 0;
}
