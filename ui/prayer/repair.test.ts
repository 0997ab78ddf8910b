import { describe, expect, it } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { settingsKey } from '../i18n/language';
import { settingsStore } from '../state/stores';

/** Loads a stored settings record the way page start does and answers the city and prayer group. */
function load(stored: object) {
  const mem = memoryStorage({ [settingsKey]: JSON.stringify(stored) });
  freshPage('en', mem.get);
  const { city, prayer } = settingsStore.get();
  return { city, prayer };
}

const defaults = { method: 'kemenag', hanafi: false, notify: true, autoPause: true, preMinutes: 10 };

describe('a hand-edited prayer record', () => {
  it.each([
    ['an unknown method and minutes', { prayer: { method: 'foo', preMinutes: 7 } }, { ...defaults }],
    ['switches that are not booleans', { prayer: { hanafi: 'yes', notify: 0, method: 'isna' } }, { ...defaults, method: 'isna' }],
  ])('puts %s back', (_what, stored, prayer) => {
    expect(load(stored).prayer).toEqual(prayer);
  });

  it('keeps a good record as it is', () => {
    const prayer = { method: 'makkah', hanafi: true, notify: false, autoPause: false, preMinutes: 15 };
    const city = { name: 'Bandung', lat: -6.9, lon: 107.6 };
    expect(load({ prayer, city })).toEqual({ prayer, city });
  });

  it('gives back the default city for one without numeric coordinates', () => {
    expect(load({ city: { name: 'Nowhere', lat: 'x', lon: null } }).city).toEqual({ name: 'Jakarta', lat: -6.2088, lon: 106.8456 });
  });
});
