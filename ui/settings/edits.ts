// List and number edits behind the settings controls, kept apart from the
// views so each rule can be checked on its own.
import { comboFromKeyEvent, type ComboKeyEvent } from './keys';

/**
 * The overlap list after the user typed `text`, or null when the text is blank
 * (the field keeps it then). Names are stored trimmed and lower-case, with the
 * platform's executable suffix; a name already listed leaves the list as is.
 */
export function addOverlapApp(list: readonly string[], text: string, suffix: string): string[] | null {
  let name = text.trim().toLowerCase();
  if (!name) return null;
  if (suffix && !name.endsWith(suffix)) name += suffix;
  return list.includes(name) ? [...list] : [...list, name];
}

export function removeOverlapApp(list: readonly string[], name: string): string[] {
  return list.filter((x) => x !== name);
}

/** A listed name as the chip shows it: without a trailing ".exe" in any case. */
export function appLabel(name: string): string {
  return name.replace(/\.exe$/i, '');
}

/** On appends at the end of the rotation; off removes every occurrence. */
export function toggleSlot(slots: readonly string[], id: string, on: boolean): string[] {
  if (!on) return slots.filter((s) => s !== id);
  return slots.includes(id) ? [...slots] : [...slots, id];
}

/** Swaps the slot with its neighbour in rotation order; the ends stay put. */
export function moveSlot(slots: readonly string[], id: string, by: -1 | 1): string[] {
  const out = [...slots];
  const i = out.indexOf(id);
  const j = i + by;
  if (i < 0 || j < 0 || j >= out.length) return out;
  [out[i], out[j]] = [out[j] as string, out[i] as string];
  return out;
}

/** One step of a stepper; only the new value is bounded. */
export function stepValue(value: number, by: -1 | 1, min: number, max: number): number {
  return by < 0 ? Math.max(min, value - 1) : Math.min(max, value + 1);
}

export type RecorderStep =
  | { kind: 'stop' }
  | { kind: 'wait' }
  | { kind: 'hint' }
  | { kind: 'set'; combo: string };

const modifierKeys = new Set(['Control', 'Alt', 'Shift', 'Meta', 'OS', 'Super', 'Hyper']);

/** What a key press does to the hotkey recorder. */
export function recorderStep(e: ComboKeyEvent & Pick<KeyboardEvent, 'key'>): RecorderStep {
  if (e.key === 'Escape') return { kind: 'stop' };
  if (modifierKeys.has(e.key)) return { kind: 'wait' };
  const combo = comboFromKeyEvent(e);
  return combo ? { kind: 'set', combo } : { kind: 'hint' };
}
