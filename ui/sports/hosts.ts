// The services behind the sports view. Tests keep these names and point them
// at the local bench through the host's connect-to mapping.
export const espnBase = 'https://site.api.espn.com/apis';
export const jolpicaBase = 'https://api.jolpi.ca/ergast/f1';
export const motoGpBase = 'https://api.motogp.pulselive.com/motogp/v1';
export const wikipediaBase = 'https://en.wikipedia.org';

/** A query string from pairs, values encoded. */
export function query(pairs: readonly (readonly [string, string | number])[]): string {
  return '?' + pairs.map(([k, v]) => `${k}=${encodeURIComponent(String(v))}`).join('&');
}
