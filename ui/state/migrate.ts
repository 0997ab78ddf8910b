// Carries the user's data over from the product's earlier name.
export const oldKeyPrefix = 'zedezuviv.';
export const keyPrefix = 'nimbara.';

/**
 * Copies every `zedezuviv.` key to the same key under `nimbara.` unless that key
 * already holds a value. The old keys stay, so a second run changes nothing and
 * a rollback to an older build still finds its data. Storage errors end the
 * migration silently; the stores then start from their defaults.
 */
export function migrateStorageKeys(storage: () => Storage | null = defaultStorage): void {
  try {
    const s = storage();
    if (!s) return;
    // Collect first: writing new keys while walking by index would shift the
    // indices and skip or repeat keys.
    const oldKeys: string[] = [];
    for (let i = 0; i < s.length; i++) {
      const k = s.key(i);
      if (k !== null && k.startsWith(oldKeyPrefix)) oldKeys.push(k);
    }
    for (const oldKey of oldKeys) {
      const newKey = keyPrefix + oldKey.slice(oldKeyPrefix.length);
      if (s.getItem(newKey) !== null) continue;
      s.setItem(newKey, s.getItem(oldKey) ?? '');
    }
  } catch {
    // Unreadable or full storage: leave the rest unmigrated.
  }
}

/** The page's local storage, or null where merely touching it throws. */
export function defaultStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}
