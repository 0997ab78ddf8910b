// Key-combination texts: "ctrl+alt+g", modifiers first (ctrl, alt, shift, super).

/** "ctrl+alt+g" → "Ctrl+Alt+G", "win+shift+s" → "Win+Shift+S". */
export function formatCombo(combo: string): string {
  return combo
    .split('+')
    .map((part) => (part.length <= 2 ? part.toUpperCase() : part.charAt(0).toUpperCase() + part.slice(1)))
    .join('+');
}

export type ComboKeyEvent = Pick<KeyboardEvent, 'code' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>;

/**
 * The combination a key press stands for, or null. The main key comes from the
 * physical key code, so Shift+1 reads as "1" on every layout, not "!".
 */
export function comboFromKeyEvent(e: ComboKeyEvent): string | null {
  const main = mainKey(e.code);
  if (!main) return null;
  const mods: string[] = [];
  if (e.ctrlKey) mods.push('ctrl');
  if (e.altKey) mods.push('alt');
  if (e.shiftKey) mods.push('shift');
  if (e.metaKey) mods.push('super');
  if (mods.length === 0) return null;
  return [...mods, main].join('+');
}

function mainKey(code: string): string | null {
  let m = /^Key([A-Z])$/.exec(code);
  if (m?.[1]) return m[1].toLowerCase();
  m = /^Digit([0-9])$/.exec(code);
  if (m?.[1]) return m[1];
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) return code.toLowerCase();
  if (code === 'Space') return 'space';
  return null;
}
