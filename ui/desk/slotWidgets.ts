// The widgets of the closed island's slots. Each feature adds its own when it
// lands; until a slot has a widget the carousel passes over it.
import type { ComponentType } from 'preact';
import type { SlotId } from './carousel';
import { ClockSlot } from './ClockSlot';

const widgets = new Map<SlotId, ComponentType>([['clock', ClockSlot]]);

/** Answers the function that takes the widget out again. */
export function registerSlotWidget(id: SlotId, widget: ComponentType): () => void {
  widgets.set(id, widget);
  return () => {
    if (widgets.get(id) === widget) widgets.delete(id);
  };
}

export function slotWidget(id: SlotId): ComponentType | undefined {
  return widgets.get(id);
}

export function hasSlotWidget(id: SlotId): boolean {
  return widgets.has(id);
}
