// Saying that saving failed. A record storage refuses stays in memory; the user
// hears of it once per record until a write of it lands again, so a full
// storage does not lose every later change without a word. The alert waits to
// be seen: it stays queued while the panel is open and peeks once it closes,
// until a write of the record lands or the user closes it.
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import type { AlertSink } from './alerts';
import { checkLandedWrite } from './diskCheck';
import { isQuotaError, type StoreOptions } from './store';

/** What the user is told: a full storage, or any other failure by its own words. */
export function saveFailedTitle(err: unknown): string {
  return isQuotaError(err)
    ? localize('Penyimpanan penuh: perubahan terakhir tidak tersimpan.')
    : localize('Gagal menyimpan: perubahan terakhir tidak tersimpan.');
}

// Records whose latest write was refused.
const refused = new Set<string>();

/** Whether the latest write of the record under `key` was refused. */
export function latestWriteRefused(key: string): boolean {
  return refused.has(key);
}

/** The store options that log and announce a record's failed writes, and clear that on the next good one. */
export function watchSaving(key: string, alerts: AlertSink): Pick<StoreOptions<never>, 'writeFailed' | 'written'> {
  let shown: string | undefined;
  refused.delete(key);
  return {
    writeFailed(err) {
      refused.add(key);
      if (shown !== undefined) return;
      debugLog(`save ${key}`, err);
      shown = alerts.push({ key: `save-${key}`, icon: 'file', tone: 'warn', ttl: 0, title: saveFailedTitle(err) });
    },
    written(landed) {
      checkLandedWrite(key, landed);
      refused.delete(key);
      if (shown === undefined) return;
      alerts.dismiss(shown);
      shown = undefined;
    },
  };
}
