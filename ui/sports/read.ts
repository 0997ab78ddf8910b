// Careful readers for the services' JSON: a missing or mistyped field reads
// as the empty value of its kind, never as "undefined" or NaN.

export type Obj = Record<string, unknown>;

export function obj(v: unknown): Obj {
  return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as Obj) : {};
}

/** A list, or an empty one for anything else (an object included). */
export function list(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

export function text(v: unknown): string {
  if (typeof v === 'string') return v;
  if (typeof v === 'number' && Number.isFinite(v)) return String(v);
  return '';
}

/** A number from a number or numeric text; 0 otherwise. */
export function num(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : 0;
}

/** Like `num`, but absent when the field is missing or empty. */
export function optNum(v: unknown): number | undefined {
  if (v === undefined || v === null || v === '') return undefined;
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) ? n : undefined;
}

/** Text, or absent when missing or empty. */
export function optText(v: unknown): string | undefined {
  const t = text(v);
  return t === '' ? undefined : t;
}

/**
 * Whether the answer holds a list at the end of `keys` (the answer itself a
 * list when none are given): what a loader needs to find before it may read
 * an answer as empty rather than as wrong.
 */
export const listAt =
  (...keys: string[]) =>
  (answer: unknown): boolean =>
    Array.isArray(keys.reduce<unknown>((v, k) => obj(v)[k], answer));
