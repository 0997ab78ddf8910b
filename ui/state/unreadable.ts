// A stored record that could not be read (a hand edit's stray comma, a write
// cut short) loads as its defaults, and the next change writes over it. The
// store keeps its text aside first; here the user hears of it, once, and the
// debug log keeps the reason. Alerts live in the UI store, which the settings
// load before, so they are raised once every store exists.
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import { pushAlert } from './alerts';
import type { SetAside, StoreOptions } from './store';

const unannounced: { key: string; aside: string | null }[] = [];

/** The store option that logs a record that could not be read and keeps it to be announced. */
export function noteUnreadable(key: string): Pick<StoreOptions<never>, 'unreadable'> {
  return {
    unreadable(aside: SetAside, err: unknown) {
      debugLog(`load ${key}`, `could not be read (${String(err)}); its text is kept as ${aside.key ?? 'nothing: storage refused it'}`);
      // Told on the load that found it; a reload before the next change finds the same text already aside.
      if (!aside.before) unannounced.push({ key, aside: aside.key });
    },
  };
}

/** Raises one lasting alert for each record found unreadable since the last call. */
export function announceUnreadable(): void {
  for (const { key, aside } of unannounced.splice(0)) {
    pushAlert({
      key: `unreadable-${key}`,
      icon: 'file',
      tone: 'warn',
      ttl: 0,
      title: localize('Data tersimpan tidak terbaca; dimulai dari bawaan.'),
      text:
        aside === null
          ? localize('"{key}" tidak dapat disimpan terpisah.', { key })
          : localize('Isi "{key}" disimpan terpisah sebagai "{aside}".', { key, aside }),
    });
  }
}
