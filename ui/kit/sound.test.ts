import { afterEach, describe, expect, it, vi } from 'vitest';
import { createSoundPlayer, playSound, sounds } from './sound';
import { settingsStore } from '../state/stores';
import { freshPage } from '../app/testSupport';

interface Ramp {
  kind: 'set' | 'exp';
  value: number;
  at: number;
}

/** Records what a sound schedules instead of making noise. */
function fakeAudio(state: AudioContextState = 'running', currentTime = 10) {
  const made: { type: string; frequency: { value: number }; startAt: number; stopAt: number }[] = [];
  const envelopes: Ramp[][] = [];
  const resume = vi.fn(() => Promise.resolve());
  const ctx = {
    state,
    currentTime,
    destination: {},
    resume,
    createOscillator() {
      const osc = {
        type: 'sine',
        frequency: { value: 0 },
        startAt: -1,
        stopAt: -1,
        connect: vi.fn(),
        start(at: number) {
          osc.startAt = at;
        },
        stop(at: number) {
          osc.stopAt = at;
        },
      };
      made.push(osc);
      return osc;
    },
    createGain() {
      const ramps: Ramp[] = [];
      envelopes.push(ramps);
      return {
        connect: vi.fn(),
        gain: {
          setValueAtTime: (value: number, at: number) => ramps.push({ kind: 'set', value, at }),
          exponentialRampToValueAtTime: (value: number, at: number) => ramps.push({ kind: 'exp', value, at }),
        },
      };
    },
  };
  const make = vi.fn(() => ctx as unknown as AudioContext);
  const oscillators = {
    get length() {
      return made.length;
    },
    map: <R>(fn: (o: { type: string; freq: number; start: number; stop: number }) => R) =>
      made.map((o) => fn({ type: o.type, freq: o.frequency.value, start: o.startAt, stop: o.stopAt })),
    last: () => made.at(-1)!,
  };
  return { make, ctx, oscillators, envelopes, resume };
}

describe('sound player', () => {
  it('creates no audio context while sounds are off', () => {
    const audio = fakeAudio();
    const player = createSoundPlayer(() => false, audio.make);
    player.playSound('alert');
    player.playSound();
    player.playTone(440, 0, 1);
    expect(audio.make).not.toHaveBeenCalled();
  });

  it('creates one context for all sounds, on the first sound played', () => {
    const audio = fakeAudio();
    let on = false;
    const player = createSoundPlayer(() => on, audio.make);
    player.playSound('tick');
    on = true;
    player.playSound('tick');
    player.playSound('done');
    expect(audio.make).toHaveBeenCalledOnce();
    expect(audio.oscillators).toHaveLength(5);
  });

  it.each(Object.entries(sounds))('schedules "%s" tone by tone from one clock reading', (_, recipe) => {
    const audio = fakeAudio('running', 10);
    createSoundPlayer(() => true, audio.make).playSound(_);
    expect(audio.oscillators.map((o) => [o.freq, o.type, o.start, o.stop])).toEqual(
      recipe.tones.map(([f, at, len]) => [f, recipe.wave, 10 + at, expect.closeTo(10 + at + len + 0.05, 9)]),
    );
    audio.envelopes.forEach((ramps, i) => {
      const [, at, len] = recipe.tones[i]!;
      expect(ramps).toEqual([
        { kind: 'set', value: 0.0001, at: 10 + at },
        { kind: 'exp', value: recipe.gain, at: expect.closeTo(10 + at + 0.02, 9) },
        { kind: 'exp', value: 0.0001, at: expect.closeTo(10 + at + len, 9) },
      ]);
    });
  });

  it('plays "adhan" for 3.15 s, its last oscillator stopping at 3.2 s', () => {
    const audio = fakeAudio('running', 0);
    createSoundPlayer(() => true, audio.make).playSound('adhan');
    expect(audio.oscillators).toHaveLength(6);
    expect(audio.oscillators.last().startAt).toBeCloseTo(2.25, 9);
    expect(audio.oscillators.last().stopAt).toBeCloseTo(3.2, 9);
    expect(audio.envelopes.at(-1)!.at(-1)!.at).toBeCloseTo(3.15, 9);
  });

  it('plays "soft" when no name is given and nothing for unknown names', () => {
    const audio = fakeAudio();
    const player = createSoundPlayer(() => true, audio.make);
    player.playSound('bogus');
    player.playSound('toString');
    expect(audio.oscillators).toHaveLength(0);
    player.playSound();
    expect(audio.oscillators.map((o) => o.freq)).toEqual([880, 1318]);
  });

  it('asks a suspended context to resume without waiting', () => {
    const audio = fakeAudio('suspended');
    audio.resume.mockReturnValue(Promise.reject(new Error('not allowed')));
    createSoundPlayer(() => true, audio.make).playSound('tick');
    expect(audio.resume).toHaveBeenCalledOnce();
    expect(audio.oscillators).toHaveLength(1);
  });

  it('swallows every audio failure', () => {
    const noDevice = createSoundPlayer(
      () => true,
      () => {
        throw new Error('no audio device');
      },
    );
    expect(() => noDevice.playSound('alert')).not.toThrow();
    const audio = fakeAudio();
    audio.ctx.createOscillator = () => {
      throw new Error('refused');
    };
    const player = createSoundPlayer(() => true, audio.make);
    expect(() => player.playSound('alert')).not.toThrow();
    expect(() => player.playTone(440, 0, 1)).not.toThrow();
  });
});

describe('playSound', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('reads the sound setting at the moment of the call', () => {
    freshPage();
    const Ctor = vi.fn(function (this: unknown) {
      return fakeAudio().ctx;
    });
    vi.stubGlobal('AudioContext', Ctor);
    settingsStore.set({ sound: false });
    playSound('alert');
    expect(Ctor).not.toHaveBeenCalled();
    settingsStore.set({ sound: true });
    playSound('alert');
    expect(Ctor).toHaveBeenCalledOnce();
  });
});
