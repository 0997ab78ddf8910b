// Activity pop-ups: what changed between two statistics samples (charger,
// low battery, volume) and a new track, as peek alerts. Pure: the caller
// keeps the samples, pushes the alerts and plays the sound.
import type { MediaInfo, SysStats } from '../host/contract';
import { localize } from '../i18n/language';
import type { SoundName } from '../kit/sound';
import type { NewAlert } from '../state/alerts';
import type { PopupSettings } from '../state/records';

export const lowBatteryLevel = 20;
/** Volume moves below this are rounding noise between two readings of the same level. */
const volumeNoise = 0.005;

export interface Popup {
  alert: NewAlert;
  sound?: SoundName;
}

/** The samples the rules compare with. */
export interface SampleMemory {
  /** The sample before this one; null before the first. */
  previous: SysStats | null;
  /** The newest sample that had a battery reading. */
  withBattery: SysStats | null;
}

export const emptyMemory: SampleMemory = { previous: null, withBattery: null };

/** The memory after `sample`. */
export function remember(memory: SampleMemory, sample: SysStats): SampleMemory {
  return { previous: sample, withBattery: sample.hasBattery ? sample : memory.withBattery };
}

function powerPopup(sample: SysStats): Popup {
  const charging = sample.charging;
  return {
    alert: {
      key: 'power',
      icon: charging ? 'plug' : 'battery',
      title: charging ? localize('Charger terhubung') : localize('Charger dicabut'),
      text: localize('Baterai {n}%', { n: sample.battery }),
      tone: charging ? 'up' : 'warn',
      value: sample.battery / 100,
    },
  };
}

function lowBatteryPopup(sample: SysStats): Popup {
  return {
    alert: {
      key: 'lowbat',
      icon: 'battery',
      title: localize('Baterai menipis'),
      text: localize('Tersisa {n}%', { n: sample.battery }),
      tone: 'down',
      value: sample.battery / 100,
      ttl: 7000,
    },
    sound: 'alert',
  };
}

function volumePopup(sample: SysStats): Popup {
  const silent = sample.muted || sample.volume === 0;
  return {
    alert: {
      key: 'volume',
      icon: silent ? 'volume-x' : 'volume',
      title: sample.muted ? localize('Senyap') : `Volume ${Math.round(sample.volume * 100)}%`,
      tone: 'info',
      value: silent ? 0 : sample.volume,
      ttl: 1600,
    },
  };
}

/**
 * The pop-ups one sample raises, oldest first. The battery rules compare with
 * the last sample that had a battery reading: a failed power read comes as
 * "no battery, 0 %, not charging", and comparing the next good sample with it
 * would announce a charger that was there all along.
 */
export function statsPopups(memory: SampleMemory, sample: SysStats, popups: PopupSettings): Popup[] {
  const { previous, withBattery } = memory;
  if (!previous) return [];
  const out: Popup[] = [];
  if (popups.battery && sample.hasBattery && withBattery) {
    if (sample.charging !== withBattery.charging) out.push(powerPopup(sample));
    if (!sample.charging && sample.battery <= lowBatteryLevel && withBattery.battery > lowBatteryLevel) {
      out.push(lowBatteryPopup(sample));
    }
  }
  if (popups.volume && (Math.abs(sample.volume - previous.volume) > volumeNoise || sample.muted !== previous.muted)) {
    out.push(volumePopup(sample));
  }
  return out;
}

/**
 * The pop-up for a new track that shows a title, given the media before it.
 * A page that starts with music already playing has nothing before, so it
 * stays quiet; so does a track that arrives paused.
 */
export function trackPopup(before: MediaInfo | null, record: MediaInfo, popups: PopupSettings): NewAlert | null {
  if (!before || !record.playing || !popups.track) return null;
  return { key: 'track', icon: 'music', title: record.title, text: record.artist, tone: 'music', ttl: 3800 };
}
