// State that changes often, one store per kind, so a sample of one kind wakes
// only the views that read it. These are the kinds the island itself or the
// closed carousel read; a feature keeps any other fast state in its own folder.
import type { MediaInfo, Quote, SysStats } from '../host/contract';
import type { LyricsState, PomodoroState, StopwatchState, Weather } from './records';
import { createStore, useStore, type Store } from './store';

export interface StatsState {
  /** The host's newest statistics sample; null until the first. */
  sys: SysStats | null;
}

export interface MediaState {
  media: MediaInfo | null;
  mediaAt: number;
  art: string | null;
  artColor: string | null;
  lyrics: LyricsState | null;
}

export interface QuotesState {
  quotes: Record<string, Quote>;
  quotesAt: number;
  quotesState: 'idle' | 'loading' | 'ok' | 'error' | 'demo';
  /** Symbols the newest answer that brought quotes held no readable price for. */
  quotesMissing: readonly string[];
}

/** The coordinates a forecast was asked for. */
export interface WeatherPlace {
  lat: number;
  lon: number;
}

export interface WeatherState {
  weather: Weather | null;
  /** Where `weather` is for: it is shown only while the chosen city is that place. */
  place: WeatherPlace | null;
}

export interface TimerState {
  pomo: PomodoroState;
  sw: StopwatchState;
}

// Assigned by createLiveStores, which page start runs with the shared stores.
export let statsStore: Store<StatsState>;
export let mediaStore: Store<MediaState>;
export let quotesStore: Store<QuotesState>;
export let weatherStore: Store<WeatherState>;
export let timerStore: Store<TimerState>;

/** Fresh, empty live stores; none of them is stored. */
export function createLiveStores(): void {
  statsStore = createStore<StatsState>({ sys: null });
  mediaStore = createStore<MediaState>({ media: null, mediaAt: 0, art: null, artColor: null, lyrics: null });
  quotesStore = createStore<QuotesState>({ quotes: {}, quotesAt: 0, quotesState: 'idle', quotesMissing: [] });
  weatherStore = createStore<WeatherState>({ weather: null, place: null });
  timerStore = createStore<TimerState>({
    pomo: { phase: 'idle', endsAt: 0, total: 0, paused: false, left: 0, cycles: 0, todoId: null },
    sw: { running: false, startedAt: 0, acc: 0, laps: [] },
  });
}

/**
 * The quote of a symbol. Symbols are outside text, so only the map's own
 * entries count: "constructor" or "__proto__" is an ordinary symbol.
 */
export function quoteOf(quotes: Readonly<Record<string, Quote>>, symbol: string): Quote | undefined {
  return Object.hasOwn(quotes, symbol) ? quotes[symbol] : undefined;
}

/**
 * The weather of `city`, or null when the store holds none for that place: a
 * forecast for the city chosen before never shows under the new one's name.
 */
export function weatherAt(state: WeatherState, city: WeatherPlace): Weather | null {
  const { place } = state;
  return place && Object.is(place.lat, city.lat) && Object.is(place.lon, city.lon) ? state.weather : null;
}

export const useStats = <S,>(selector: (s: StatsState) => S): S => useStore(statsStore, selector);
export const useMedia = <S,>(selector: (s: MediaState) => S): S => useStore(mediaStore, selector);
export const useQuotes = <S,>(selector: (s: QuotesState) => S): S => useStore(quotesStore, selector);
export const useWeather = <S,>(selector: (s: WeatherState) => S): S => useStore(weatherStore, selector);
export const useTimer = <S,>(selector: (s: TimerState) => S): S => useStore(timerStore, selector);
