import { after } from '../kit/timers';
import type { Lang } from '../state/records';
import { latestWriteRefused } from '../state/saveAlert';
import { flushPendingWrites } from '../state/store';
import { setSettings, settingsStore } from '../state/stores';
import { settingsKey } from './language';

/** The pause between the choice and the reload. */
export const reloadDelayMs = 350;

/**
 * Stores the chosen language and reloads the page into it. Pending writes are
 * written just before the reload, so a second choice made during the pause is
 * the one the page comes back in. When storage refused the settings, a reload
 * would come back in the old language: the page stays and `refused` is told.
 */
export function switchLanguage(lang: Lang, reload: () => void = () => location.reload(), refused?: () => void): void {
  if (settingsStore.get().lang === lang) return;
  setSettings({ lang });
  after(reloadDelayMs, () => {
    flushPendingWrites();
    if (latestWriteRefused(settingsKey)) refused?.();
    else reload();
  });
}
