// The kept notifications and the rules that shape them: what an arriving
// notification turns into, the muted list, and the access status in words.
import type { NotifItem, NotifStatus } from '../host/contract';
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import type { NewAlert } from '../state/alerts';
import type { UserData } from '../state/records';
import { changedFields, isFiniteNumber, keepWhere, mendList, type EntryShape } from '../state/repair';
import { isPlainObject } from '../state/store';
import type { NotifEntry, NotifSettings } from './records';

export const keptLimit = 60;
export const notifAlertTtl = 5500;

const isText = (v: unknown): v is string => typeof v === 'string';

/**
 * The stored list as the page can use it. Storage is the user's to edit, so a
 * value that is not a list counts as empty and an entry that is not a whole
 * record is left out rather than breaking the list around it.
 */
export function keptNotifs(value: unknown): NotifEntry[] {
  return keepWhere(value, isNotifEntry);
}

const isNotifEntry = (e: unknown): e is NotifEntry =>
  isPlainObject(e) && isText(e.id) && isText(e.app) && isText(e.title) && isText(e.text) && Number.isFinite(e.ts);

/**
 * A kept notification is the app it came from: one without is dropped. A
 * missing title or text is empty, a missing time the epoch, a missing id made
 * from the app and the time.
 */
export const notifShape: EntryShape = {
  unique: 'id',
  needs: { app: isText },
  fills: {
    title: [isText, () => ''],
    text: [isText, () => ''],
    ts: [isFiniteNumber, () => 0],
    id: [isText, (e) => `${e.app as string}-${e.ts as number}`],
  },
};

/** The kept list mended (see `notifShape`) and no longer than an arriving notification leaves it. */
export function repairNotifData(loaded: UserData): Partial<UserData> {
  const notifs = mendList<NotifEntry>(loaded.notifs, notifShape);
  return changedFields(loaded, { notifs: notifs.length > keptLimit ? notifs.slice(0, keptLimit) : notifs });
}

/**
 * Puts a loaded `notif` group back in shape. A muted list that is not a list
 * would make `includes` match parts of a text, so it counts as empty, and
 * only its texts are kept, each once.
 */
export function repairNotifSettings(loaded: unknown, defaults: NotifSettings): NotifSettings | null {
  if (!isPlainObject(loaded)) return { ...defaults, muted: [...defaults.muted] };
  // Each name once: a repeated one mutes nothing more, and the tab draws each name by itself.
  const muted = Array.isArray(loaded.muted) ? [...new Set(loaded.muted.filter(isText))] : [];
  const fixed: NotifSettings = {
    ...(loaded as Partial<NotifSettings>),
    enabled: typeof loaded.enabled === 'boolean' ? loaded.enabled : defaults.enabled,
    hideContent: typeof loaded.hideContent === 'boolean' ? loaded.hideContent : defaults.hideContent,
    muted,
  };
  const same =
    fixed.enabled === loaded.enabled &&
    fixed.hideContent === loaded.hideContent &&
    Array.isArray(loaded.muted) &&
    muted.length === loaded.muted.length;
  return same ? null : fixed;
}

export interface Intake {
  notifs: NotifEntry[];
  alert: NewAlert;
}

/** What one arriving notification does: the new kept list and its pop-up; null when it is ignored. */
export function takeNotification(settings: NotifSettings, item: NotifItem, kept: unknown): Intake | null {
  if (!settings.enabled) return null;
  if (settings.muted.includes(item.app.toLowerCase())) return null;
  const hide = settings.hideContent;
  const entry: NotifEntry = {
    id: `${item.id}-${item.ts}`,
    app: item.app,
    title: hide ? '' : item.title,
    text: hide ? '' : item.text,
    ts: item.ts,
  };
  let title: string;
  let text: string;
  if (hide) {
    title = item.app;
    text = localize('Pesan baru');
  } else if (item.title) {
    title = item.title;
    text = item.text ? `${item.app} · ${item.text}` : item.app;
  } else {
    title = item.app;
    text = item.text;
  }
  return {
    notifs: [entry, ...keptNotifs(kept)].slice(0, keptLimit),
    alert: { key: `notif-${item.app}`, icon: 'bell', tone: 'info', ttl: notifAlertTtl, title, text },
  };
}

/** A typed app name for the muted list: trimmed and lower-cased; the list unchanged when empty or present. */
export function addMuted(list: readonly string[], typed: string): string[] {
  const name = typed.trim().toLowerCase();
  return name === '' || list.includes(name) ? [...list] : [...list, name];
}

export interface StatusTexts {
  /** The chip in the settings tab. */
  setting: string;
  /** The chip above the list. */
  list: string;
  /** The paragraph under the list's top row, or null. */
  help: string | null;
  /** Every chip but the connected one is gold. */
  gold: boolean;
}

/** The access status in the page language. */
export function notifStatusHelp(status: NotifStatus | 'off'): StatusTexts {
  const texts = platformDefaults().texts;
  const waiting = { setting: localize('Menunggu'), list: localize('Menunggu izin'), gold: true };
  switch (status) {
    case 'allowed':
      return { setting: localize('Terhubung'), list: localize('Terhubung'), help: null, gold: false };
    case 'denied':
      return { setting: localize(texts.notifDenied), list: localize('Ditolak'), help: localize(texts.notifHelpDenied), gold: true };
    case 'error':
      return {
        setting: localize('Tidak tersedia'),
        list: localize('Tidak tersedia'),
        help: localize(texts.notifHelpError),
        gold: true,
      };
    case 'unspecified':
      return { ...waiting, help: localize(texts.notifHelpWaiting) };
    default:
      return { ...waiting, help: null };
  }
}
