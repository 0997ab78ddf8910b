// Saying that saving failed. A record storage refuses stays in memory; the user
// hears of it once per record until a write of it lands again, so a full
// storage does not lose every later change without a word.
import { localize } from '../i18n/language';
import { debugLog } from '../kit/debugLog';
import { dismissAlert, pushAlert } from './alerts';
import type { StoreOptions } from './store';

/** The store options that log and announce a record's failed writes, and clear that on the next good one. */
export function watchSaving(key: string): Pick<StoreOptions<never>, 'writeFailed' | 'written'> {
  let shown: string | undefined;
  return {
    writeFailed(err) {
      if (shown !== undefined) return;
      debugLog(`save ${key}`, err);
      shown = pushAlert({
        key: `save-${key}`,
        icon: 'file',
        tone: 'warn',
        title: localize('Penyimpanan penuh: perubahan terakhir tidak tersimpan.'),
      });
    },
    written() {
      if (shown === undefined) return;
      dismissAlert(shown);
      shown = undefined;
    },
  };
}
