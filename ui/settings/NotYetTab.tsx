import { localize } from '../i18n/language';

/** Holds the place of a tab whose feature has not landed in this build. */
export function NotYetTab() {
  return <p class="note small">{localize('Belum tersedia di versi ini.')}</p>;
}
