// Defaults of the shared records: the island's own fields, then each
// feature's, in feature order.
import { platformDefaults } from '../host/platform';
import { features, type Feature } from './registry';
import type { Settings, UiState, UserData } from './records';

type Part<T> = (f: Feature) => (() => Partial<T>) | undefined;

function compose<T>(own: Partial<T>, part: Part<T>, list: readonly Feature[]): T {
  const out: Partial<T> = { ...own };
  for (const f of list) Object.assign(out, part(f)?.());
  return out as T;
}

/**
 * The settings defaults. Features may put texts through the translator here,
 * so call this after the page language is fixed.
 */
export function makeDefaultSettings(list: readonly Feature[] = features()): Settings {
  const platform = platformDefaults();
  const own: Partial<Settings> = {
    lang: 'en',
    theme: 'parang',
    shape: 'notch',
    size: 'm',
    align: 'center',
    accent: '',
    trigger: 'hover',
    motion: true,
    sound: true,
    hideFullscreen: true,
    overlapMode: 'apps',
    overlapSmart: true,
    hotkey: 'ctrl+alt+g',
    overlapApps: [...platform.overlapApps],
    slots: ['market', 'music', 'prayer', 'clock'],
    slotSeconds: 6,
    musicPriority: true,
    lyricsInClosed: true,
    city: { name: 'Jakarta', lat: -6.2088, lon: 106.8456 },
    popups: { battery: true, volume: true, track: true },
  };
  return compose<Settings>(own, (f) => f.settings, list);
}

export function defaultUserData(list: readonly Feature[] = features()): UserData {
  return compose<UserData>({}, (f) => f.userData, list);
}

export function initialUiState(list: readonly Feature[] = features()): UiState {
  const own: Partial<UiState> = {
    mode: 'closed',
    view: 'home',
    pinned: false,
    dragging: false,
    settingsTab: 'look',
    hotkeyError: '',
    fullscreen: false,
    alerts: [],
  };
  return compose<UiState>(own, (f) => f.uiState, list);
}
