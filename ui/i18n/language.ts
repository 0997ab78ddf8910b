// The page language, the translator and the translation of host error texts.
// Interface texts are written in Indonesian; English comes from the dictionary.
import { dictionary } from './dictionary';
import { defaultStorage } from '../state/migrate';
import type { Lang } from '../state/records';

export const settingsKey = 'nimbara.settings.v1';

let pageLanguage: Lang = 'en';

/**
 * Reads the language straight from the stored settings, before any store
 * exists. Anything but a stored "id" or "en" gives English.
 */
export function readLanguage(storage: () => Storage | null = defaultStorage): Lang {
  try {
    const text = storage()?.getItem(settingsKey);
    if (!text) return 'en';
    const lang = (JSON.parse(text) as { lang?: unknown } | null)?.lang;
    return lang === 'id' || lang === 'en' ? lang : 'en';
  } catch {
    return 'en';
  }
}

/**
 * Fixes the page language; page start calls it once (tests call it per case). The document says
 * it too, for screen readers, hyphenation and the choice of fonts.
 */
export function setPageLanguage(lang: Lang): void {
  pageLanguage = lang;
  if (typeof document === 'object') document.documentElement.lang = lang;
}

export function uiLanguage(): Lang {
  return pageLanguage;
}

export function localeTag(): 'id-ID' | 'en-US' {
  return pageLanguage === 'id' ? 'id-ID' : 'en-US';
}

export type LocalizeParams = Record<string, unknown>;

// Entries the features bring with them; a feature's own texts live in its folder.
const featureEntries = new Map<string, string>();

/** Adds a feature's entries to the page's dictionary; adding the same entries again changes nothing. */
export function addDictionary(entries: Readonly<Record<string, string>>): void {
  for (const [id, en] of Object.entries(entries)) featureEntries.set(id, en);
}

/**
 * The text to show: the English entry in an English page, then the plural
 * form chosen by a numeric `n`, then `{name}` placeholders filled from params.
 */
export function localize(text: string, params?: LocalizeParams): string {
  let out = pageLanguage === 'id' ? text : (featureEntries.get(text) ?? (Object.hasOwn(dictionary, text) ? dictionary[text] : undefined) ?? text);
  if (!params) return out;
  const n = params.n;
  if (out.includes('|') && typeof n === 'number') {
    const [one, many] = out.split('|');
    out = (n === 1 ? one : many) ?? '';
  }
  return out.replace(/\{(\w+)\}/g, (whole, name: string) =>
    Object.prototype.hasOwnProperty.call(params, name) ? String(params[name]) : whole,
  );
}

interface ErrorRow {
  id: string;
  en: string;
  /** Prefix rows keep the host's variable detail after the matched part. */
  prefix: boolean;
}

export const errorTranslations: readonly ErrorRow[] = [
  { id: 'API key belum diisi. Buka Pengaturan > AI.', en: 'API key is not set. Open Settings > AI.', prefix: false },
  {
    id: 'Base URL harus diawali http:// atau https://',
    en: 'Base URL must start with http:// or https://',
    prefix: false,
  },
  { id: 'gagal terhubung: ', en: 'connection failed: ', prefix: true },
  { id: 'koneksi terputus: ', en: 'connection lost: ', prefix: true },
  { id: 'kesalahan dari penyedia AI', en: 'error from the AI provider', prefix: false },
  {
    id: 'Jawaban dihentikan: lebih dari 1.000.000 karakter.',
    en: 'Answer stopped: longer than 1,000,000 characters.',
    prefix: false,
  },
  { id: 'Jawaban terputus sebelum selesai.', en: 'Answer cut off before it was finished.', prefix: false },
  { id: 'hanya alamat https yang diizinkan', en: 'only https addresses are allowed', prefix: false },
  { id: 'server menjawab HTTP ', en: 'server responded with HTTP ', prefix: true },
  { id: 'data terlalu besar (maks 5 MB)', en: 'data too large (max 5 MB)', prefix: false },
  { id: 'hanya http/https', en: 'only http/https are allowed', prefix: false },
  { id: 'kombinasi tidak valid: ', en: 'invalid combination: ', prefix: true },
  { id: 'kombinasi belum berisi tombol utama', en: 'the combination has no main key', prefix: false },
  { id: 'tombol tidak dikenal: ', en: 'unknown key: ', prefix: true },
  { id: 'jenis aksi tidak dikenal', en: 'unknown action type', prefix: false },
  { id: 'nama rahasia tidak valid', en: 'invalid secret name', prefix: false },
  { id: 'hanya tersedia di aplikasi desktop', en: 'only available in the desktop app', prefix: false },
  { id: 'tidak ada data', en: 'no data', prefix: false },
];

/** The text to show for a host error text; unknown texts stay as sent. */
export function localizeError(text: string | null | undefined): string {
  if (!text) return text ?? '';
  if (pageLanguage === 'id') return text;
  for (const row of errorTranslations) {
    if (row.prefix ? text.startsWith(row.id) : text === row.id) {
      return row.en + text.slice(row.id.length);
    }
  }
  return text;
}
