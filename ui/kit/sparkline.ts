// Geometry of the sparkline: where each value lands in a width × height box.

export interface SparkInput {
  values: readonly number[];
  width: number;
  height: number;
  /** A reference level drawn as a dashed line; it widens the scale to stay inside. */
  base?: number | null;
  lineWidth: number;
}

export interface SparkGeometry {
  /** "x,y x,y …" with one decimal, for a polyline. */
  points: string;
  /** The area under the line down to the bottom edge, as a path. */
  area: string;
  /** y of `base`, or null when no usable base was given. */
  baseY: number | null;
  last: { x: number; y: number };
}

const one = (n: number) => Math.round(n * 10) / 10;

/**
 * The most points a series keeps: a day of 15-minute closes is at most 96, and
 * the widest drawing is 300 px, so a real series is never thinned.
 */
export const maxSparkPoints = 200;

/**
 * `values` cut to at most `max` points, evenly spread over the series with its
 * first and last kept; a series within `max` comes back as it is. A service
 * can send hundreds of thousands of closes inside its byte cap, and every one
 * kept costs memory in each store, copy and drawing.
 */
export function thinSeries<T>(values: readonly T[], max = maxSparkPoints): readonly T[] {
  const n = values.length;
  if (n <= max) return values;
  if (max < 2) return values.slice(0, Math.max(0, max));
  const out: T[] = [];
  for (let i = 0; i < max; i++) out.push(values[Math.round((i * (n - 1)) / (max - 1))]!);
  return out;
}

/**
 * The least and greatest finite number of `values`, null when there is none.
 * A loop rather than Math.min(...values): spreading a long array into
 * arguments overflows the stack.
 */
export function extent(values: readonly number[]): { min: number; max: number } | null {
  let min = Infinity;
  let max = -Infinity;
  for (const v of values) {
    if (!Number.isFinite(v)) continue;
    if (v < min) min = v;
    if (v > max) max = v;
  }
  return min <= max ? { min, max } : null;
}

/**
 * Null when there is nothing to draw (fewer than two usable values). Values
 * that are not finite numbers are left out first: a single NaN from a broken
 * quote would otherwise turn the scale, and with it every point, into NaN.
 */
export function sparkGeometry({ values, width, height, base, lineWidth }: SparkInput): SparkGeometry | null {
  const vals = values.filter((v) => Number.isFinite(v));
  if (vals.length < 2) return null;
  const hasBase = typeof base === 'number' && Number.isFinite(base);
  const range = extent(vals)!;
  const min = hasBase ? Math.min(range.min, base) : range.min;
  const max = hasBase ? Math.max(range.max, base) : range.max;
  const span = max - min || 1;
  const pad = lineWidth + 1;
  // The same padding across keeps the round ends and the last point's dot inside the box.
  const x = (i: number) => one(pad + (i / (vals.length - 1)) * (width - 2 * pad));
  const y = (v: number) => one(pad + (1 - (v - min) / span) * (height - 2 * pad));
  const xy = vals.map((v, i) => [x(i), y(v)] as const);
  const points = xy.map(([px, py]) => `${px},${py}`).join(' ');
  const lastPoint = xy[xy.length - 1]!;
  return {
    points,
    area: `M${points.replaceAll(' ', 'L')}L${lastPoint[0]},${one(height)}L${xy[0]![0]},${one(height)}Z`,
    baseY: hasBase ? y(base) : null,
    last: { x: lastPoint[0], y: lastPoint[1] },
  };
}
