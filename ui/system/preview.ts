// Statistics for the browser preview, where no host samples the machine: a
// fixed machine whose processor load and network rates drift, so the panel
// moves while nothing a pop-up watches ever changes.
import type { SysStats } from '../host/contract';
import { repeat } from '../kit/timers';
import { statsStore } from '../state/live';

const gib = 1_073_741_824;
export const previewDriftMs = 2000;

export function demoSample(random: () => number): SysStats {
  return {
    cpu: 18,
    ramUsed: 9.4 * gib,
    ramTotal: 16 * gib,
    ...demoRates(random),
    hasBattery: true,
    battery: 76,
    charging: false,
    volume: 0.45,
    muted: false,
    fullscreen: false,
    covering: false,
    fgApp: '',
    tabKnown: false,
    tabLeft: 0,
    tabRight: 0,
  };
}

function demoRates(random: () => number): Pick<SysStats, 'netDown' | 'netUp'> {
  return { netDown: Math.round(random() * 2_400_000), netUp: Math.round(random() * 320_000) };
}

/** The next demo sample: the processor wanders by up to ±7 points within 3..95, the rates are drawn anew. */
export function driftSample(sample: SysStats, random: () => number): SysStats {
  const cpu = Math.min(95, Math.max(3, sample.cpu + (random() * 2 - 1) * 7));
  return { ...sample, cpu, ...demoRates(random) };
}

/** Stores the demo sample and drifts it; answers the function that stops it. */
export function startPreviewStats(random: () => number = Math.random): () => void {
  let current = demoSample(random);
  statsStore.set({ sys: current });
  const stop = repeat(previewDriftMs, () => {
    current = driftSample(current, random);
    statsStore.set({ sys: current });
  });
  return () => {
    stop();
    if (statsStore.get().sys === current) statsStore.set({ sys: null });
  };
}
