// Whether the page sees what storage holds. On a full or read-only data folder
// the web engine may open no local storage at all (it cannot make the files its
// database needs beside it), and the page sees an empty storage, just as on a
// first run. The host can tell the two apart: the data folder then holds a
// database with records in it. Until it has answered nothing is written, and
// while the records cannot be read nothing ever is: defaults written over them
// would erase the user's data once the disk takes writes again. The page looks
// again every few seconds and, once there is room, has the engine open the
// storage afresh and loads itself again.
import { invokeSafe, invokeStrict, isDesktop } from '../host/bridge';
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import { repeat } from '../kit/timers';
import type { AlertSink } from './alerts';
import { diskRecheckMs, roomFor } from './diskCheck';
import { dropWriteHolds, holdWrites } from './store';

let stopLooking: (() => void) | undefined;

/**
 * At page start, before any store loads: holds every write while the page sees
 * no record at all, until the host says the data folder holds none either.
 * `reload` loads the page again once the disk takes writes.
 */
export function holdUntilReadable(
  storage: () => Storage | null,
  alerts: AlertSink,
  reload: () => void = () => globalThis.location?.reload(),
): void {
  stopLooking?.();
  stopLooking = undefined;
  dropWriteHolds();
  if (!isDesktop || !seesNothing(storage)) return;
  const release = holdWrites();
  void invokeStrict('storage_held', {}).then(
    (held) => {
      if (held !== true) return release();
      debugLog('load', 'the data folder holds records the page cannot read; nothing is written until it can');
      alerts.push({
        key: 'storage-unreadable',
        icon: 'file',
        tone: 'warn',
        ttl: 0,
        title: localize('Data tersimpan tidak dapat dibaca selama disk penuh atau hanya bisa dibaca.'),
        text: localize('Data Anda tetap utuh dan tampil lagi begitu disk bisa ditulis.'),
      });
      let looking = false;
      stopLooking = repeat(diskRecheckMs, () => {
        if (looking) return;
        looking = true;
        void roomFor(0).then((room) => {
          looking = false;
          if (room !== 'ok' || !stopLooking) return;
          stopLooking();
          stopLooking = undefined;
          // The engine keeps a storage it could not open empty until it opens it afresh.
          void invokeSafe('storage_reopen', {}).then(reload);
        });
      });
    },
    // An older host cannot tell: the page goes on as it always has.
    () => release(),
  );
}

function seesNothing(storage: () => Storage | null): boolean {
  try {
    const s = storage();
    return s !== null && s.length === 0;
  } catch {
    return false;
  }
}
