// The store side of the activity pop-ups: every new statistics sample is
// compared with the ones before it, for the page's whole life.
import type { MediaInfo, SysStats } from '../host/contract';
import { playSound } from '../kit/sound';
import { pushAlert } from '../state/alerts';
import { statsStore } from '../state/live';
import type { Run } from '../state/registry';
import { settingsStore } from '../state/stores';
import { emptyMemory, remember, statsPopups, trackPopup, type SampleMemory } from './popups';

/** Watches the statistics store until the run is torn down. */
export function watchActivity(run: Run): void {
  let memory: SampleMemory = emptyMemory;
  let seen: SysStats | null = statsStore.get().sys;
  // A sample already there when the watch starts counts as the first one.
  if (seen) memory = remember(memory, seen);
  const check = () => {
    const sample = statsStore.get().sys;
    if (!sample || sample === seen) return;
    seen = sample;
    const raised = statsPopups(memory, sample, settingsStore.get().popups);
    memory = remember(memory, sample);
    for (const p of raised) {
      pushAlert(p.alert);
      if (p.sound) playSound(p.sound);
    }
  };
  run.stops.push(statsStore.sub(check));
}

/** The track pop-up for the music feature's intake; `before` is the media before the new track. */
export function offerTrackPopup(before: MediaInfo | null, record: MediaInfo): void {
  const alert = trackPopup(before, record, settingsStore.get().popups);
  if (alert) pushAlert(alert);
}
