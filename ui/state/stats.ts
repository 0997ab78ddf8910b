// The host's once-a-second statistics sample, kept for the panels and for
// hiding the window behind full-screen applications.
import type { SysStats } from '../host/contract';
import { statsStore } from './live';
import { uiStore } from './stores';

export function applySysStats(sample: SysStats): void {
  statsStore.set({ sys: sample });
  // The UI state changes only when the flag flips, so a sample wakes no view that does not read statistics.
  const fullscreen = !!sample.fullscreen;
  if (uiStore.get().fullscreen !== fullscreen) uiStore.set({ fullscreen });
}
