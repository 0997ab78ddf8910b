// The three shared stores, created once at page start in a fixed order, and the
// shortcuts views use to reach them.
import { defaultUserData, initialUiState, makeDefaultSettings } from './defaults';
import { settingsKey } from '../i18n/language';
import { dropCaches } from './caches';
import { createLiveStores } from './live';
import { defaultStorage } from './migrate';
import type { Settings, UiState, UserData, ViewId } from './records';
import { features } from './registry';
import { repairStoredData, repairStoredSettings, wholeSettings } from './repair';
import type { AlertSink } from './alerts';
import { resetDiskCheck } from './diskCheck';
import { holdUntilReadable } from './readable';
import { watchSaving } from './saveAlert';
import { createStore, isPlainObject, useStore, type Patch, type Store, type StoreOptions } from './store';
import { announceLater, announceUnreadable, noteUnreadable } from './unreadable';

export const dataKey = 'nimbara.data.v1';

// Assigned by createSharedStores before the root view mounts.
export let defaultSettings: Settings;
export let settingsStore: Store<Settings>;
export let uiStore: Store<UiState>;
export let dataStore: Store<UserData>;

let savedWith: { storage: StoreOptions<never>['storage']; alerts: AlertSink } | undefined;

/**
 * What every store of the user's choices is written with: the storage, room
 * made by the caches, the save alerts and an unreadable text kept aside.
 */
export function savedRecord(key: string): Pick<StoreOptions<never>, 'storage' | 'makeRoom' | 'writeFailed' | 'written' | 'unreadable'> {
  const { storage, alerts } = savedWith ?? { storage: undefined, alerts: { push: () => '', dismiss: () => {} } };
  return {
    storage,
    // Caches give their room back before the user is told that a write was refused.
    makeRoom: () => dropCaches(storage ?? defaultStorage),
    ...watchSaving(key, alerts),
    ...noteUnreadable(key, alerts),
  };
}

/**
 * Builds the shared stores: settings, then UI state, then user data. The
 * settings defaults carry translated texts, so the page language must be fixed.
 * Both stored records are repaired as they load (state/repair.ts). `alerts` is
 * the queue the save path speaks through; it lives in the UI store made here.
 */
export function createSharedStores(storage: StoreOptions<never>['storage'], alerts: AlertSink): void {
  savedWith = { storage, alerts };
  resetDiskCheck(alerts);
  announceLater();
  holdUntilReadable(storage ?? defaultStorage, alerts);
  const defaults = makeDefaultSettings();
  defaultSettings = defaults;
  settingsStore = createStore(defaults, settingsKey, undefined, {
    repair: (loaded) => repairStoredSettings(loaded, defaults),
    whole: wholeSettings,
    ...savedRecord(settingsKey),
  });
  uiStore = createStore(initialUiState());
  const dataDefaults = defaultUserData();
  dataStore = createStore(dataDefaults, dataKey, undefined, {
    repair: (loaded) => repairStoredData(loaded, dataDefaults),
    ...savedRecord(dataKey),
  });
  createLiveStores();
  for (const f of features()) f.createStores?.();
  announceUnreadable(alerts);
}

export function useSettings<S>(selector: (s: Settings) => S): S {
  return useStore(settingsStore, selector);
}

export function setSettings(patch: Patch<Settings>): void {
  settingsStore.set(patch);
}

export function useUi<S>(selector: (s: UiState) => S): S {
  return useStore(uiStore, selector);
}

export function useData<S>(selector: (s: UserData) => S): S {
  return useStore(dataStore, selector);
}

/** Opens the panel on a view in one change. */
export function openView(view: ViewId): void {
  uiStore.set({ mode: 'open', view });
}

/**
 * Puts every setting back to its default. Stored fields the defaults don't
 * know survive, in groups too; the page keeps its language until the next load.
 */
export function resetSettings(): void {
  settingsStore.set((stored) => {
    const out: Record<string, unknown> = { ...defaultSettings };
    // A group's fields no build of this one knows stay beside its defaults; a city is another place and goes whole.
    for (const [key, value] of Object.entries(defaultSettings)) {
      const held = (stored as unknown as Record<string, unknown>)[key];
      if (isPlainObject(value) && isPlainObject(held) && !wholeSettings.includes(key)) out[key] = { ...held, ...value };
    }
    return out as unknown as Settings;
  });
}
