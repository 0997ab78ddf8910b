// A stored record that could not be read (a hand edit's stray comma, a write
// cut short) loads as its defaults, and the next change writes over it. The
// store keeps its text aside first, in the storage or, when it does not fit
// there, in a file the host writes beside the data; here the user hears of it,
// once, and the debug log keeps the reason. Alerts live in the UI store, which
// the settings load before, so they are raised once every store exists.
import { invokeStrict, isDesktop } from '../host/bridge';
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import type { AlertSink, NewAlert } from './alerts';
import type { SetAside, StoreOptions } from './store';

const unannounced: NewAlert[] = [];
// Once the shared stores are announced, a store made later (on first use) tells at once.
let announced = false;

/** At page start, before the first store loads: alerts wait until every shared store exists. */
export function announceLater(): void {
  announced = false;
  unannounced.length = 0;
}

function unreadableAlert(key: string, aside: string | null): NewAlert {
  return {
    key: `unreadable-${key}`,
    icon: 'file',
    tone: 'warn',
    ttl: 0,
    title: localize('Data tersimpan tidak terbaca; dimulai dari bawaan.'),
    text:
      aside === null
        ? localize('"{key}" tidak dapat disimpan terpisah.', { key })
        : localize('Isi "{key}" disimpan terpisah sebagai "{aside}".', { key, aside }),
  };
}

/** Where the host kept a text: the file's path, and whether that file already held it. */
function keptByHost(answer: unknown): SetAside | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { path, before } = answer as { path?: unknown; before?: unknown };
  return typeof path === 'string' && path !== '' ? { key: path, before: before === true } : null;
}

/**
 * The store option that logs a record that could not be read and keeps it to be announced. A text
 * the storage could not take is handed to the host; the record is written only once it is kept.
 */
export function noteUnreadable(key: string, alerts: AlertSink): Pick<StoreOptions<never>, 'unreadable'> {
  const note = (aside: SetAside, err: unknown, announce: (alert: NewAlert) => void) => {
    debugLog(`load ${key}`, `could not be read (${String(err)}); its text is kept as ${aside.key ?? 'nothing: storage refused it'}`);
    // Told on the load that found it; a reload before the next change finds the same text already aside.
    if (!aside.before) announce(unreadableAlert(key, aside.key));
  };
  return {
    unreadable(aside, err, text) {
      const later = (alert: NewAlert) => (announced ? alerts.push(alert) : unannounced.push(alert));
      if (aside.key !== null || !isDesktop) return note(aside, err, later);
      return invokeStrict('storage_keep', { key, text }).then(
        (answer) => {
          const kept = keptByHost(answer);
          note(kept ?? { key: null, before: false }, err, (alert) => alerts.push(alert));
          if (!kept) throw new Error('not kept');
        },
        (failure: unknown) => {
          note(aside, `${String(err)}; ${String(failure)}`, (alert) => alerts.push(alert));
          throw failure;
        },
      );
    },
  };
}

/** Raises one lasting alert for each record found unreadable since the last call. */
export function announceUnreadable(alerts: AlertSink): void {
  announced = true;
  for (const alert of unannounced.splice(0)) alerts.push(alert);
}
