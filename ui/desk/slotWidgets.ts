// The widgets of the closed island's slots, as the features bring them. Until
// a slot has a widget the carousel passes over it.
import type { ComponentType } from 'preact';
import { features } from '../state/registry';
import type { SlotId } from './carousel';

export function slotWidget(id: SlotId): ComponentType | undefined {
  return features().find((f) => f.slot?.id === id)?.slot?.widget;
}

export function hasSlotWidget(id: SlotId): boolean {
  return slotWidget(id) !== undefined;
}
