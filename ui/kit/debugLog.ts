// The page's diagnostic line for something that failed and was contained: a
// wiring item, a host event's handler, a view that threw, a write storage refused.
// The web view's console is where a developer looks; the user is not told here.

/** Writes one line naming where it failed, with the error itself (its message and stack). */
export function debugLog(where: string, err: unknown): void {
  console.warn(`[${where}]`, err);
}

/** Runs `fn`; a throw is logged under `where` and ends only this call. */
export function contained(where: string, fn: () => void): void {
  try {
    fn();
  } catch (err) {
    debugLog(where, err);
  }
}
