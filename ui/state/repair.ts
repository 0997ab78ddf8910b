// Stored records are outside input: an older build, another build or a hand
// edit may have written anything. Loading runs one pass that gives every field
// the kind its default has, then each feature's own repair of its fields.
// Repairs answer the loaded objects themselves wherever they were sound, so a
// sound record loads as exactly what was stored.
import { aligns, overlapModes, shapes, sizes, themeIds, triggers, type Settings, type UserData } from './records';
import { features, type Feature } from './registry';
import { isPlainObject } from './store';

export { isInstant } from '../i18n/time';

export type Kind = 'list' | 'record' | 'text' | 'number' | 'boolean' | 'none' | 'other';

export function kindOf(v: unknown): Kind {
  if (v === null || v === undefined) return 'none';
  if (Array.isArray(v)) return 'list';
  if (typeof v === 'object') return 'record';
  if (typeof v === 'string') return 'text';
  if (typeof v === 'number') return 'number';
  if (typeof v === 'boolean') return 'boolean';
  return 'other';
}

type Fields = Record<string, unknown>;

/** A record whose fields differ in kind from the defaults' take the defaults'; null when none did. */
function kindFixes(loaded: Fields, defaults: Fields, whole: ReadonlySet<string>, depth: number): Fields | null {
  let fixes: Fields | null = null;
  for (const key of Object.keys(defaults)) {
    const fallback = defaults[key];
    const kind = kindOf(fallback);
    // A default of null leaves the field's kind open; its feature checks it.
    if (kind === 'none') continue;
    const value = loaded[key];
    let fixed: unknown = value;
    if (kindOf(value) !== kind) fixed = fallback;
    else if (kind === 'record' && depth === 0) {
      const inner = kindFixes(value as Fields, fallback as Fields, whole, 1);
      if (inner) fixed = whole.has(key) ? fallback : { ...(value as Fields), ...inner };
    }
    if (fixed !== value) (fixes ??= {})[key] = fixed;
  }
  return fixes;
}

/**
 * The record with every field whose kind (list, record, text, number,
 * boolean) differs from its default's set to the default, at the top level
 * and one level into nested records. A nested record named in `whole` is
 * taken whole from the defaults when one of its fields is off, because its
 * fields only make sense together (a city's name with another city's
 * coordinates). Answers `loaded` itself when every kind matches.
 */
export function matchKinds<T extends object>(loaded: T, defaults: T, whole: readonly string[] = []): T {
  const fixes = kindFixes(loaded as Fields, defaults as Fields, new Set(whole), 0);
  return fixes ? ({ ...loaded, ...fixes } as T) : loaded;
}

// Small checks the features' repairs share.

export const isText = (v: unknown): v is string => typeof v === 'string';
export const isBool = (v: unknown): v is boolean => typeof v === 'boolean';
export const isFiniteNumber = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
export { isPlainObject as isRecord };

/** A whole number inside [min, max]; the fallback when it is no finite number. */
export function clampInt(v: unknown, min: number, max: number, fallback: number): number {
  if (!isFiniteNumber(v)) return fallback;
  return Math.min(max, Math.max(min, Math.round(v)));
}

/** The list itself when every entry passes; else its passing entries in order. Anything but a list reads as empty. */
export function keepWhere<T>(list: unknown, ok: (v: unknown) => v is T): T[] {
  if (!Array.isArray(list)) return [];
  return list.every(ok) ? (list as T[]) : list.filter(ok);
}

/**
 * What makes a stored entry that entry, and what can be mended in it. An entry
 * is dropped only when one of `needs` fails; a field of `fills` that fails takes
 * the default made from the entry as mended so far; a field of `may` that fails
 * reads as absent (a null, or a value of another kind, from another build).
 */
export interface EntryShape {
  needs: Readonly<Record<string, (v: unknown) => boolean>>;
  /** The field that names the entry in its list: a later entry repeating a name takes a fresh one, so no action reaches two entries. */
  unique?: string;
  fills?: Readonly<Record<string, readonly [ok: (v: unknown) => boolean, fallback: (entry: Fields) => unknown]>>;
  may?: Readonly<Record<string, (v: unknown) => boolean>>;
}

/** The entry mended to its shape, the very object when it was sound, or null when it is no such entry. */
export function mendEntry(raw: unknown, shape: EntryShape): Fields | null {
  if (!isPlainObject(raw)) return null;
  for (const [key, ok] of Object.entries(shape.needs)) if (!ok(raw[key])) return null;
  let out: Fields | null = null;
  for (const [key, [ok, fallback]] of Object.entries(shape.fills ?? {})) {
    if (ok((out ?? raw)[key])) continue;
    out ??= { ...raw };
    out[key] = fallback(out);
  }
  for (const [key, ok] of Object.entries(shape.may ?? {})) {
    const entry = out ?? raw;
    if (Object.hasOwn(entry, key) && !ok(entry[key])) delete (out ??= { ...raw })[key];
  }
  return out ?? raw;
}

/** A list's entries mended in order, those that are no entry dropped; the very list when every entry was sound. */
export function mendList<T>(list: unknown, shape: EntryShape): T[] {
  if (!Array.isArray(list)) return [];
  let out: unknown[] | null = null;
  list.forEach((raw, i) => {
    const entry = mendEntry(raw, shape);
    if ((entry === null || entry !== raw) && !out) out = list.slice(0, i);
    if (entry && out) out.push(entry);
  });
  const mended = (out ?? list) as T[];
  return shape.unique ? uniqueNames(mended, shape.unique) : mended;
}

/**
 * The entries with each name held by one entry only: the first keeps a name,
 * a later one repeating it gets a fresh one that no entry holds. The very
 * list when no name repeats.
 */
export function uniqueNames<T>(list: T[], field: string): T[] {
  const nameOf = (entry: T) => (entry as Fields)[field];
  const taken = new Set<unknown>();
  let stored: Set<unknown> | undefined;
  let out: T[] | null = null;
  list.forEach((entry, i) => {
    const name = nameOf(entry);
    if (!taken.has(name)) {
      taken.add(name);
      out?.push(entry);
      return;
    }
    out ??= list.slice(0, i);
    stored ??= new Set(list.map(nameOf));
    let fresh = freshId();
    while (stored.has(fresh) || taken.has(fresh)) fresh = freshId();
    taken.add(fresh);
    out.push({ ...entry, [field]: fresh });
  });
  return out ?? list;
}

/** A text that is not empty. */
export const isFilledText = (v: unknown): v is string => typeof v === 'string' && v !== '';

/** The fallback of a stored entry's missing id: one made up, unique by chance. */
export const freshId = (): string => 'r' + Math.random().toString(36).slice(2, 10);

/** A daily counter whose count is a whole number of at least 0; the same object when it was one. */
export function repairCounter<T extends object>(value: T, key: keyof T & string, fallback: T): T {
  const count = (value as Fields)[key];
  const fixed = clampInt(count, 0, Number.MAX_SAFE_INTEGER, (fallback as Fields)[key] as number);
  return fixed === count ? value : { ...value, [key]: fixed };
}

/** The fields of `fixed` that are not the very values `loaded` holds: what a repair changed. */
export function changedFields<T extends object>(loaded: T, fixed: Partial<T>): Partial<T> {
  const out: Partial<T> = {};
  for (const key of Object.keys(fixed) as (keyof T)[]) {
    if (!Object.is(fixed[key], loaded[key])) out[key] = fixed[key];
  }
  return out;
}

type EnumField = 'theme' | 'shape' | 'size' | 'align' | 'trigger' | 'overlapMode';

const enumSets: { [K in EnumField]: readonly Settings[K][] } = {
  theme: themeIds,
  shape: shapes,
  size: sizes,
  align: aligns,
  trigger: triggers,
  overlapMode: overlapModes,
};

/**
 * The slot rotation's bounds. The floor is the carousel's own (it never
 * turns faster than every 2 s whatever is stored); the ceiling is the Notch
 * tab's, and keeps the period far inside what a page timer can wait.
 */
export const slotSecondsRange = [2, 30] as const;

/**
 * The island's own fields back in shape: closed choices inside their sets (a
 * hand-edited "xl" would reach size tables with no entry for it), the lists of
 * names holding only texts, the rotation period in range. An unknown language
 * text stays until the user picks a language; the page reads it as English.
 */
export function repairIslandSettings(loaded: Settings, defaults: Settings): Settings {
  const fixed: Partial<Settings> = {};
  for (const field of Object.keys(enumSets) as EnumField[]) {
    const allowed = enumSets[field] as readonly unknown[];
    if (!allowed.includes(loaded[field])) (fixed as Fields)[field] = defaults[field];
  }
  fixed.overlapApps = keepWhere(loaded.overlapApps, isText);
  fixed.slots = keepWhere(loaded.slots, isText);
  fixed.slotSeconds = clampInt(loaded.slotSeconds, ...slotSecondsRange, defaults.slotSeconds);
  const changed = changedFields(loaded, fixed);
  return Object.keys(changed).length > 0 ? { ...loaded, ...changed } : loaded;
}

/** Runs the features' repairs over a record in feature order; each answers only the fields it changed. */
function repairInTurn<T extends object>(
  record: T,
  defaults: T,
  part: (f: Feature) => ((loaded: T, defaults: T) => Partial<T>) | undefined,
  list: readonly Feature[],
): T {
  let out = record;
  for (const f of list) {
    const fixed = part(f)?.(out, defaults);
    if (fixed && Object.keys(fixed).length > 0) out = { ...out, ...fixed };
  }
  return out;
}

/** Nested settings records whose fields only hold together. */
export const wholeSettings: readonly string[] = ['city'];

/** A loaded settings record made usable: kinds, then the island's own fields, then each feature's. */
export function repairStoredSettings(loaded: Settings, defaults: Settings, list: readonly Feature[] = features()): Settings {
  const kinds = matchKinds(loaded, defaults, wholeSettings);
  return repairInTurn(repairIslandSettings(kinds, defaults), defaults, (f) => f.repairSettings, list);
}

/** A loaded user-data record made usable: kinds, then each feature's own fields. */
export function repairStoredData(loaded: UserData, defaults: UserData, list: readonly Feature[] = features()): UserData {
  return repairInTurn(matchKinds(loaded, defaults), defaults, (f) => f.repairData, list);
}
