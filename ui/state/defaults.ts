// Defaults of the three shared records.
import { localize } from '../i18n/language';
import { platformDefaults } from '../host/platform';
import type { AiProviderConfig, AiProviderId, Settings, UiState, UserData, WatchItem } from './records';

export const defaultWatchList: readonly WatchItem[] = [
  { symbol: 'BTC-USD', label: 'BTC', group: 'crypto', pinned: true },
  { symbol: 'ETH-USD', label: 'ETH', group: 'crypto', pinned: true },
  { symbol: 'SOL-USD', label: 'SOL', group: 'crypto', pinned: false },
  { symbol: 'BNB-USD', label: 'BNB', group: 'crypto', pinned: false },
  { symbol: 'XRP-USD', label: 'XRP', group: 'crypto', pinned: false },
  { symbol: '^JKSE', label: 'IHSG', group: 'idx', pinned: true },
  { symbol: 'BBCA.JK', label: 'BBCA', group: 'idx', pinned: false },
  { symbol: 'BBRI.JK', label: 'BBRI', group: 'idx', pinned: false },
  { symbol: 'BMRI.JK', label: 'BMRI', group: 'idx', pinned: false },
  { symbol: 'TLKM.JK', label: 'TLKM', group: 'idx', pinned: false },
  { symbol: 'ASII.JK', label: 'ASII', group: 'idx', pinned: false },
  { symbol: 'GOTO.JK', label: 'GOTO', group: 'idx', pinned: false },
  { symbol: '^GSPC', label: 'S&P 500', group: 'us', pinned: true },
  { symbol: '^IXIC', label: 'NASDAQ', group: 'us', pinned: false },
  { symbol: 'AAPL', label: 'AAPL', group: 'us', pinned: false },
  { symbol: 'NVDA', label: 'NVDA', group: 'us', pinned: false },
  { symbol: 'TSLA', label: 'TSLA', group: 'us', pinned: false },
  { symbol: 'MSFT', label: 'MSFT', group: 'us', pinned: false },
  // Stored as data and never translated.
  { symbol: 'GC=F', label: 'Emas', group: 'metal', pinned: true },
  { symbol: 'SI=F', label: 'Perak', group: 'metal', pinned: false },
  { symbol: 'IDR=X', label: 'USD/IDR', group: 'fx', pinned: true },
  { symbol: 'EURIDR=X', label: 'EUR/IDR', group: 'fx', pinned: false },
  { symbol: 'SGDIDR=X', label: 'SGD/IDR', group: 'fx', pinned: false },
  { symbol: 'JPYIDR=X', label: 'JPY/IDR', group: 'fx', pinned: false },
];

export const aiProviderDefaults: Readonly<Record<AiProviderId, AiProviderConfig>> = {
  anthropic: { model: 'claude-sonnet-5-5', baseUrl: 'https://api.anthropic.com' },
  openai: { model: 'gpt-4o-mini', baseUrl: 'https://api.openai.com/v1' },
  gemini: { model: 'gemini-2.0-flash', baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai' },
  ollama: { model: 'llama3.2', baseUrl: 'http://localhost:11434/v1' },
  custom: { model: '', baseUrl: 'http://localhost:1234/v1' },
};

/**
 * The settings defaults. Deck labels and the assistant prompt go through the
 * translator here, so call this after the page language is fixed.
 */
export function makeDefaultSettings(): Settings {
  const platform = platformDefaults();
  return {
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
    watch: defaultWatchList.map((w) => ({ ...w })),
    homeMarket: ['BTC-USD', 'ETH-USD', '^JKSE', '^GSPC', 'GC=F'],
    sportsPhotos: true,
    refreshSec: 60,
    cryptoInIdr: false,
    city: { name: 'Jakarta', lat: -6.2088, lon: 106.8456 },
    prayer: { method: 'kemenag', hanafi: false, notify: true, autoPause: true, preMinutes: 10 },
    pomodoro: { focus: 25, short: 5, long: 15, longEvery: 4 },
    water: { enabled: false, everyMin: 60, goal: 8 },
    popups: { battery: true, volume: true, track: true },
    priceAlerts: [],
    calendar: { sources: [], remindMin: 10 },
    notif: { enabled: false, hideContent: false, muted: [] },
    deck: platform.deck.map((b) => ({ ...b, label: localize(b.label) })),
    ai: {
      provider: 'anthropic',
      cfg: structuredClone(aiProviderDefaults) as Record<AiProviderId, AiProviderConfig>,
      system: localize(platform.texts.assistantPrompt),
    },
  };
}

export function defaultUserData(): UserData {
  return {
    chat: [],
    notifs: [],
    events: [],
    eventsAt: 0,
    todos: [],
    notes: '',
    clips: [],
    shelf: [],
    water: { date: '', count: 0 },
    focusToday: { date: '', sessions: 0 },
  };
}

export function initialUiState(): UiState {
  return {
    mode: 'closed',
    view: 'home',
    pinned: false,
    dragging: false,
    captureTick: 0,
    toolsTab: 'clip',
    settingsTab: 'look',
    hotkeyError: '',
    aiBusy: null,
    notifStatus: 'off',
    calSync: 'idle',
    calError: '',
    media: null,
    mediaAt: 0,
    art: null,
    artColor: null,
    lyrics: null,
    sys: null,
    fullscreen: false,
    quotes: {},
    quotesAt: 0,
    quotesState: 'idle',
    weather: null,
    alerts: [],
    pomo: { phase: 'idle', endsAt: 0, total: 0, paused: false, left: 0, cycles: 0, todoId: null },
    sw: { running: false, startedAt: 0, acc: 0, laps: [] },
  };
}
