// The host's once-a-second statistics sample, kept for the panels and for
// hiding the window behind full-screen applications.
import type { SysStats } from '../host/contract';
import { uiStore } from './stores';

export function applySysStats(sample: SysStats): void {
  uiStore.set({ sys: sample, fullscreen: !!sample.fullscreen });
}
