// The desk: what the closed island shows (the mascot and the slot carousel)
// and its clock slot.
import type { Feature } from '../state/registry';
import { ClockSlot } from './ClockSlot';
import { ClosedSlots } from './ClosedSlots';

export const desk: Feature = {
  id: 'desk',
  closedIsland: ClosedSlots,
  slot: { id: 'clock', widget: ClockSlot },
};
