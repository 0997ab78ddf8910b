// Five short sounds synthesised with oscillators; there are no sound files.
import { settingsStore } from '../state/stores';

export type SoundName = 'soft' | 'done' | 'alert' | 'adhan' | 'tick';

interface SoundSpec {
  gain: number;
  wave: OscillatorType;
  /** [frequency Hz, start s, length s] */
  tones: readonly (readonly [number, number, number])[];
}

export const sounds: Readonly<Record<SoundName, SoundSpec>> = {
  soft: {
    gain: 0.08,
    wave: 'sine',
    tones: [
      [880, 0, 0.5],
      [1318, 0.12, 0.6],
    ],
  },
  done: {
    gain: 0.08,
    wave: 'sine',
    tones: [
      [523, 0, 0.3],
      [659, 0.15, 0.3],
      [784, 0.3, 0.3],
      [1046, 0.45, 0.7],
    ],
  },
  alert: {
    gain: 0.09,
    wave: 'triangle',
    tones: [
      [740, 0, 0.18],
      [740, 0.25, 0.18],
    ],
  },
  adhan: {
    gain: 0.06,
    wave: 'sine',
    tones: [392, 494, 587, 494, 440, 392].map((f, i) => [f, i * 0.45, 0.9] as const),
  },
  tick: { gain: 0.04, wave: 'sine', tones: [[1500, 0, 0.05]] },
};

// The gain envelope's floor: exponential ramps cannot start or end at 0.
const silent = 0.0001;
const attack = 0.02;
const release = 0.05;

function scheduleTone(
  ctx: BaseAudioContext,
  now: number,
  f: number,
  delay: number,
  length: number,
  gain: number,
  wave: OscillatorType,
): void {
  const osc = ctx.createOscillator();
  const amp = ctx.createGain();
  osc.type = wave;
  osc.frequency.value = f;
  osc.connect(amp);
  amp.connect(ctx.destination);
  const start = now + delay;
  amp.gain.setValueAtTime(silent, start);
  amp.gain.exponentialRampToValueAtTime(gain, start + attack);
  amp.gain.exponentialRampToValueAtTime(silent, start + length);
  osc.start(start);
  osc.stop(start + length + release);
}

export interface SoundPlayer {
  playSound(name?: string): void;
  playTone(f: number, delay: number, length: number, gain?: number, wave?: OscillatorType): void;
}

/**
 * A player with one lazily made audio context. The context is only made by a
 * sound played while sounds are on, so a user who turned them off never gets
 * an audio stream opened on their behalf.
 */
export function createSoundPlayer(soundOn: () => boolean, makeContext: () => AudioContext): SoundPlayer {
  let ctx: AudioContext | null = null;

  const playTone: SoundPlayer['playTone'] = (f, delay, length, gain = 0.08, wave = 'sine') => {
    if (!ctx) return;
    try {
      scheduleTone(ctx, ctx.currentTime, f, delay, length, gain, wave);
    } catch {
      // No output device or a refused context: sounds are optional.
    }
  };

  const playSound: SoundPlayer['playSound'] = (name = 'soft') => {
    if (!soundOn()) return;
    const recipe = Object.prototype.hasOwnProperty.call(sounds, name) ? sounds[name as SoundName] : undefined;
    if (!recipe) return;
    try {
      ctx ??= makeContext();
      if (ctx.state === 'suspended') ctx.resume().catch(() => {});
      // One reading of the clock keeps the tones of a sound in step.
      const now = ctx.currentTime;
      for (const [f, delay, length] of recipe.tones) scheduleTone(ctx, now, f, delay, length, recipe.gain, recipe.wave);
    } catch {
      // No output device or a refused context: sounds are optional.
    }
  };

  return { playSound, playTone };
}

function browserAudioContext(): AudioContext {
  const Ctor =
    globalThis.AudioContext ?? (globalThis as { webkitAudioContext?: typeof AudioContext }).webkitAudioContext;
  if (!Ctor) throw new Error('no audio');
  return new Ctor();
}

const player = createSoundPlayer(() => settingsStore.get().sound, browserAudioContext);

/** Plays a named sound now, unless sounds are off. Never throws. */
export const playSound = player.playSound;
export const playTone = player.playTone;
