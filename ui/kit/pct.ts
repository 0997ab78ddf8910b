// The signed percentage text of a change, and its direction.

export type Direction = 'up' | 'down' | null;

// Changes this small read as "no change": no sign and the neutral colour.
const threshold = 0.005;

export function pctDirection(v: number): Direction {
  if (v > threshold) return 'up';
  if (v < -threshold) return 'down';
  return null;
}

/** "+1.23%", "−1.23%" (U+2212) or "0.00%"; always a full stop as decimal mark. */
export function pctText(v: number): string {
  const dir = pctDirection(v);
  const sign = dir === 'up' ? '+' : dir === 'down' ? '\u2212' : '';
  return `${sign}${Math.abs(v).toFixed(2)}%`;
}
