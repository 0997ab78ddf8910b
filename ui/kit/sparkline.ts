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
 * Null when there is nothing to draw (fewer than two usable values). Values
 * that are not finite numbers are left out first: a single NaN from a broken
 * quote would otherwise turn the scale, and with it every point, into NaN.
 */
export function sparkGeometry({ values, width, height, base, lineWidth }: SparkInput): SparkGeometry | null {
  const vals = values.filter((v) => Number.isFinite(v));
  if (vals.length < 2) return null;
  const hasBase = typeof base === 'number' && Number.isFinite(base);
  const scale = hasBase ? [...vals, base] : vals;
  const min = Math.min(...scale);
  const max = Math.max(...scale);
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
