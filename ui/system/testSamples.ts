// A statistics sample for the system tests, with the fields a test cares about given.
import type { SysStats } from '../host/contract';

export const gib = 1_073_741_824;

export const statsSample = (over: Partial<SysStats> = {}): SysStats => ({
  cpu: 12.4,
  ramUsed: 6 * gib,
  ramTotal: 16 * gib,
  netDown: 2048,
  netUp: 512,
  hasBattery: true,
  battery: 80,
  charging: false,
  volume: 0.45,
  muted: false,
  fullscreen: false,
  covering: false,
  fgApp: '',
  tabKnown: false,
  tabLeft: 0,
  tabRight: 0,
  ...over,
});
