import { beforeEach, describe, expect, it } from 'vitest';
import type { MediaInfo, SysStats } from '../host/contract';
import { setPageLanguage } from '../i18n/language';
import { installFeatures } from '../state/registry';
import { appFeatures } from '../app/features';
import type { PopupSettings } from '../state/records';
import { statsSample } from './testSamples';
import { emptyMemory, remember, statsPopups, trackPopup, type SampleMemory } from './popups';

const allOn: PopupSettings = { battery: true, volume: true, track: true };

const sample = statsSample;

/** Feeds the samples in order and answers the keys each one raised. */
function run(samples: Partial<SysStats>[], popups: PopupSettings = allOn): string[][] {
  let memory: SampleMemory = emptyMemory;
  return samples.map((over) => {
    const s = sample(over);
    const raised = statsPopups(memory, s, popups);
    memory = remember(memory, s);
    return raised.map((p) => p.alert.key ?? '');
  });
}

beforeEach(() => {
  setPageLanguage('id');
  installFeatures(appFeatures);
});

describe('statsPopups', () => {
  it.each([
    ['the first sample never raises anything', [{ battery: 10, volume: 0.1, muted: true }], [[]]],
    ['starting at 10 % raises nothing until the level has been above 20', [{ battery: 10 }, { battery: 9 }, { battery: 8 }], [[], [], []]],
    ['21 → 20 while discharging raises lowbat once', [{ battery: 21 }, { battery: 20 }, { battery: 19 }, { battery: 20 }], [[], ['lowbat'], [], []]],
    ['unplugging as the level reaches 20 raises both, lowbat last', [{ battery: 21, charging: true }, { battery: 20 }], [[], ['power', 'lowbat']]],
    ['crossing 20 downwards while charging raises no lowbat', [{ battery: 21, charging: true }, { battery: 20, charging: true }], [[], []]],
    ['plugging in raises power', [{ battery: 40 }, { battery: 40, charging: true }], [[], ['power']]],
    ['a volume move of 0.004 is noise', [{ volume: 0.45 }, { volume: 0.454 }], [[], []]],
    ['a volume move of 0.006 raises volume', [{ volume: 0.45 }, { volume: 0.456 }], [[], ['volume']]],
    ['muting raises volume', [{}, { muted: true }], [[], ['volume']]],
    ['no battery never raises a battery pop-up', [{ hasBattery: false, charging: false, battery: 0 }, { hasBattery: false, charging: true, battery: 5 }], [[], []]],
  ])('%s', (_, samples, expected) => {
    expect(run(samples)).toEqual(expected);
  });

  it('compares the battery with the last sample that had one, so a failed power read raises nothing', () => {
    const failed = { hasBattery: false, battery: 0, charging: false };
    expect(run([{ battery: 60, charging: true }, failed, { battery: 60, charging: true }])).toEqual([[], [], []]);
    // A real change across the failed read still shows.
    expect(run([{ battery: 21, charging: true }, failed, { battery: 20, charging: false }])).toEqual([[], [], ['power', 'lowbat']]);
    // With no battery reading before, there is nothing to compare with.
    expect(run([failed, { battery: 15, charging: true }])).toEqual([[], []]);
  });

  it('follows the switches', () => {
    const samples = [{ battery: 21, charging: true, volume: 0.2 }, { battery: 20, volume: 0.3 }];
    expect(run(samples, { ...allOn, battery: false })).toEqual([[], ['volume']]);
    expect(run(samples, { ...allOn, volume: false })).toEqual([[], ['power', 'lowbat']]);
  });

  it('builds the charger, low-battery and volume alerts', () => {
    const [plugged] = statsPopups({ previous: sample(), withBattery: sample() }, sample({ charging: true, battery: 64 }), allOn);
    expect(plugged).toEqual({
      alert: { key: 'power', icon: 'plug', title: 'Charger terhubung', text: 'Baterai 64%', tone: 'up', value: 0.64 },
    });
    const before = sample({ battery: 21, charging: true });
    const [unplugged, low] = statsPopups({ previous: before, withBattery: before }, sample({ battery: 20 }), allOn);
    expect(unplugged!.alert).toMatchObject({ icon: 'battery', title: 'Charger dicabut', tone: 'warn' });
    expect(low).toEqual({
      alert: { key: 'lowbat', icon: 'battery', title: 'Baterai menipis', text: 'Tersisa 20%', tone: 'down', value: 0.2, ttl: 7000 },
      sound: 'alert',
    });
  });

  it.each([
    ['muted at 0.45', { muted: true }, { icon: 'volume-x', title: 'Senyap', value: 0 }],
    ['volume 0 without mute', { volume: 0 }, { icon: 'volume-x', title: 'Volume 0%', value: 0 }],
    ['volume 0.7', { volume: 0.7 }, { icon: 'volume', title: 'Volume 70%', value: 0.7 }],
  ])('the volume alert %s', (_, over, expected) => {
    const [p] = statsPopups({ previous: sample(), withBattery: sample() }, sample(over), allOn);
    expect(p!.alert).toEqual({ key: 'volume', tone: 'info', ttl: 1600, ...expected });
    expect(p!.sound).toBeUndefined();
  });

  it('speaks English on an English page', () => {
    setPageLanguage('en');
    const [p] = statsPopups({ previous: sample(), withBattery: sample() }, sample({ muted: true }), allOn);
    expect(p!.alert.title).toBe('Muted');
  });
});

const track = (over: Partial<MediaInfo> = {}): MediaInfo => ({
  hasSession: true,
  key: 'A|B|C',
  title: 'Lagu',
  artist: 'Ana',
  album: 'C',
  app: 'Player',
  playing: true,
  positionMs: 0,
  durationMs: 1000,
  art: null,
  ...over,
});

describe('trackPopup', () => {
  it.each([
    ['nothing before (the page started with music playing)', null, track(), allOn, false],
    ['a record without a session before', track({ hasSession: false, title: '' }), track(), allOn, true],
    ['a track that arrives paused', track({ key: 'x' }), track({ playing: false }), allOn, false],
    ['track pop-ups switched off', track({ key: 'x' }), track(), { ...allOn, track: false }, false],
  ])('%s', (_, before, record, popups, raised) => {
    const alert = trackPopup(before, record, popups);
    if (raised) expect(alert).toEqual({ key: 'track', icon: 'music', title: 'Lagu', text: 'Ana', tone: 'music', ttl: 3800 });
    else expect(alert).toBeNull();
  });
});
