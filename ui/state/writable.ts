// A loaded record must be writable again, or every later change to it is lost.
// JSON.parse takes nesting that JSON.stringify cannot write back (a foreign
// field nested tens of thousands deep overflows the serialiser's stack), so a
// record that fails to serialise loses just the parts that fail.

export interface Writable<T> {
  value: T;
  /** Where parts were left out, as dotted paths ("todos.3.extra"); empty when none were. */
  dropped: string[];
}

// Not store.ts's own: that module imports this one.
const isPlainObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

const serialises = (v: unknown): boolean => {
  try {
    JSON.stringify(v);
    return true;
  } catch {
    return false;
  }
};

/**
 * The value with every part that cannot be serialised left out. Descends only
 * into what the page knows: fields the defaults hold, and the records in their
 * lists (each an entry of the user's); any other part that fails (a field no
 * build here knows, a field inside an entry) is left out whole, so an entry
 * keeps every field that can be written.
 */
export function writableCopy<T>(value: T, defaults: unknown): Writable<T> {
  const dropped: string[] = [];
  const out = mend(value, defaults, '', dropped, true);
  return { value: (out.ok ? out.value : value) as T, dropped };
}

type Mended = { ok: true; value: unknown } | { ok: false };

function mend(value: unknown, defaults: unknown, path: string, dropped: string[], descend: boolean): Mended {
  if (serialises(value)) return { ok: true, value };
  if (descend && Array.isArray(value)) {
    const entries: unknown[] = [];
    value.forEach((entry, i) => {
      const m = mend(entry, undefined, join(path, String(i)), dropped, isPlainObject(entry));
      if (m.ok) entries.push(m.value);
    });
    return { ok: true, value: entries };
  }
  if (descend && isPlainObject(value)) {
    const fields: Record<string, unknown> = {};
    for (const k of Object.keys(value)) {
      const known = isPlainObject(defaults) && Object.hasOwn(defaults, k);
      const m = mend(value[k], known ? defaults[k] : undefined, join(path, k), dropped, known);
      // Defined, not assigned: a stored "__proto__" key stays plain data.
      if (m.ok) Object.defineProperty(fields, k, { value: m.value, enumerable: true, writable: true, configurable: true });
    }
    return { ok: true, value: fields };
  }
  dropped.push(path);
  return { ok: false };
}

const join = (path: string, key: string) => (path === '' ? key : `${path}.${key}`);
