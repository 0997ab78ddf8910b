import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { errorTranslations, localeTag, localize, localizeError, readLanguage, setPageLanguage, uiLanguage } from './language';
import { settingsStore } from '../state/stores';
import { switchLanguage } from './switchLanguage';
import { appFeatures } from '../app/features';
import { brokenStorage, freshPage, memoryStorage } from '../app/testSupport';
import { installFeatures } from '../state/registry';

afterEach(() => setPageLanguage('en'));

describe('readLanguage', () => {
  it.each([
    ['nothing stored', undefined, 'en'],
    ['Indonesian', '{"lang":"id"}', 'id'],
    ['English', '{"lang":"en"}', 'en'],
    ['another language', '{"lang":"fr"}', 'en'],
    ['no lang field', '{"size":"m"}', 'en'],
    ['invalid JSON', '{"lang":"id"', 'en'],
    ['JSON null', 'null', 'en'],
    ['a list', '["id"]', 'en'],
    ['a lang of the wrong case', '{"lang":"ID"}', 'en'],
  ])('%s gives %s', (_, text, expected) => {
    const mem = memoryStorage(text === undefined ? {} : { 'nimbara.settings.v1': text });
    expect(readLanguage(mem.get)).toBe(expected);
  });

  it('gives English when storage cannot be read', () => {
    expect(readLanguage(() => brokenStorage())).toBe('en');
  });
});

describe('page language', () => {
  it.each([
    ['en', 'en-US'],
    ['id', 'id-ID'],
  ] as const)('%s formats as %s', (lang, tag) => {
    setPageLanguage(lang);
    expect(uiLanguage()).toBe(lang);
    expect(localeTag()).toBe(tag);
  });
});

describe('localize', () => {
  // "Putar / jeda" is a feature's entry, the others the page's own.
  beforeAll(() => installFeatures(appFeatures));

  it.each([
    ['en', 'Putar / jeda', undefined, 'Play / pause'],
    ['id', 'Putar / jeda', undefined, 'Putar / jeda'],
    ['en', 'Teks tanpa entri', undefined, 'Teks tanpa entri'],
    ['en', 'constructor', undefined, 'constructor'],
    ['en', 'toString', { n: 2 }, 'toString'],
    ['en', '{n} tugas', { n: 1 }, '1 task'],
    ['en', '{n} tugas', { n: 3 }, '3 tasks'],
    ['id', '{n} tugas', { n: 1 }, '1 tugas'],
    ['id', '{n} tugas', { n: 3 }, '3 tugas'],
    ['en', '{n} sesi', { n: 1 }, '1 session'],
    ['en', '{n} sesi', { n: 0 }, '0 sessions'],
    ['en', '{n} sesi', { n: '1' }, '1 session|1 sessions'],
    ['en', '{n} sesi', undefined, '{n} session|{n} sessions'],
    ['en', 'Tersisa {n}%', { m: 5 }, '{n}% remaining'],
    ['id', 'Tersisa {n}%', { n: 15 }, 'Tersisa 15%'],
    ['en', 'Hari ini {t}', { t: '07:05', unused: 1 }, 'Today 07:05'],
    ['id', '{a}{a} {b_2}', { a: 'x', b_2: 0 }, 'xx 0'],
    ['id', '{constructor}', {}, '{constructor}'],
    ['id', 'a|b|c', { n: 2 }, 'b'],
  ] as const)('%s page: %j with %j → %j', (lang, text, params, expected) => {
    setPageLanguage(lang);
    expect(localize(text, params as Record<string, unknown> | undefined)).toBe(expected);
  });
});

describe('localizeError', () => {
  it('has eighteen rows', () => {
    expect(errorTranslations).toHaveLength(18);
  });

  it.each([
    ['API key belum diisi. Buka Pengaturan > AI.', 'API key is not set. Open Settings > AI.'],
    ['Base URL harus diawali http:// atau https://', 'Base URL must start with http:// or https://'],
    ['gagal terhubung: dns error: no such host', 'connection failed: dns error: no such host'],
    ['koneksi terputus: reset by peer', 'connection lost: reset by peer'],
    ['kesalahan dari penyedia AI', 'error from the AI provider'],
    ['Jawaban dihentikan: lebih dari 1.000.000 karakter.', 'Answer stopped: longer than 1,000,000 characters.'],
    ['Jawaban terputus sebelum selesai.', 'Answer cut off before it was finished.'],
    ['hanya alamat https yang diizinkan', 'only https addresses are allowed'],
    ['server menjawab HTTP 404', 'server responded with HTTP 404'],
    ['data terlalu besar (maks 5 MB)', 'data too large (max 5 MB)'],
    ['hanya http/https', 'only http/https are allowed'],
    ['kombinasi tidak valid: ctrl+', 'invalid combination: ctrl+'],
    ['kombinasi belum berisi tombol utama', 'the combination has no main key'],
    ['tombol tidak dikenal: hyper', 'unknown key: hyper'],
    ['jenis aksi tidak dikenal', 'unknown action type'],
    ['nama rahasia tidak valid', 'invalid secret name'],
    ['hanya tersedia di aplikasi desktop', 'only available in the desktop app'],
    // Whole-sentence rows match only the whole sentence.
    ['hanya http/https saja', 'hanya http/https saja'],
    ['pintasan ini tidak bisa dipakai; kemungkinan sudah dipakai aplikasi lain', 'pintasan ini tidak bisa dipakai; kemungkinan sudah dipakai aplikasi lain'],
    ['', ''],
  ])('English page: %j → %j', (text, expected) => {
    setPageLanguage('en');
    expect(localizeError(text)).toBe(expected);
  });

  it('leaves every text unchanged in an Indonesian page', () => {
    setPageLanguage('id');
    expect(localizeError('gagal terhubung: timeout')).toBe('gagal terhubung: timeout');
  });

  it('answers an absent text with an empty one', () => {
    expect(localizeError(undefined)).toBe('');
    expect(localizeError(null)).toBe('');
  });
});

describe('switchLanguage', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('stores the new language and reloads after the write has landed', () => {
    const mem = memoryStorage();
    freshPage('en', mem.get);
    const reload = vi.fn(() => expect(readLanguage(mem.get)).toBe('id'));
    switchLanguage('id', reload);
    vi.advanceTimersByTime(349);
    expect(reload).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(reload).toHaveBeenCalledOnce();
  });

  it('reloads into the second of two choices made within the pause', () => {
    const mem = memoryStorage();
    freshPage('en', mem.get);
    const seen: string[] = [];
    const reload = vi.fn(() => void seen.push(readLanguage(mem.get)));
    switchLanguage('id', reload);
    vi.advanceTimersByTime(250);
    switchLanguage('en', reload);
    vi.advanceTimersByTime(100);
    expect(seen).toEqual(['en']);
  });

  it('stays in the page, and says so, when storage refuses the new language', () => {
    const mem = memoryStorage({}, { failWrites: true });
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    freshPage('en', mem.get);
    const reload = vi.fn();
    const refused = vi.fn();
    switchLanguage('id', reload, refused);
    vi.advanceTimersByTime(350);
    expect(reload).not.toHaveBeenCalled();
    expect(refused).toHaveBeenCalledOnce();
    vi.restoreAllMocks();
  });

  it('does nothing when the stored language is already chosen', () => {
    const mem = memoryStorage({ 'nimbara.settings.v1': '{"lang":"id"}' });
    freshPage('id', mem.get);
    // After a reset the stored language is English while the page is still Indonesian.
    settingsStore.set({ lang: 'en' });
    const reload = vi.fn();
    switchLanguage('en', reload);
    vi.advanceTimersByTime(1000);
    expect(reload).not.toHaveBeenCalled();
    switchLanguage('id', reload);
    vi.advanceTimersByTime(350);
    expect(reload).toHaveBeenCalledOnce();
  });
});
