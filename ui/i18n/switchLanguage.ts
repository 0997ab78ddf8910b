import type { Lang } from '../state/records';
import { setSettings, settingsStore } from '../state/stores';

/** Long enough for the 150 ms settings write to land before the reload. */
export const reloadDelayMs = 350;

/** Stores the chosen language and reloads the page into it. */
export function switchLanguage(lang: Lang, reload: () => void = () => location.reload()): void {
  if (settingsStore.get().lang === lang) return;
  setSettings({ lang });
  setTimeout(reload, reloadDelayMs);
}
