// Geometry of the progress ring: a circle whose arc covers `progress` of it.

export interface RingGeometry {
  centre: number;
  radius: number;
  circumference: number;
  /** The drawn share, clamped to 0..1 (non-numbers count as 0). */
  fraction: number;
  /** stroke-dashoffset that leaves `fraction` of the circle drawn. */
  offset: number;
}

export function ringGeometry(progress: number, size: number, stroke: number): RingGeometry {
  const radius = (size - stroke) / 2;
  const circumference = 2 * Math.PI * radius;
  const fraction = Number.isFinite(progress) ? Math.min(1, Math.max(0, progress)) : 0;
  return { centre: size / 2, radius, circumference, fraction, offset: circumference * (1 - fraction) };
}
