import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, expect, it } from 'vitest';
import { freshPage } from '../app/testSupport';
import { weatherStore } from '../state/live';
import type { Weather } from '../state/records';
import { settingsStore } from '../state/stores';
import { HomeWeatherCard } from './HomeWeatherCard';

let root: HTMLElement;

/** The weather of the chosen city. */
const here = (weather: Weather) => weatherStore.set({ weather, place: settingsStore.get().city });

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

it('waits on "Loading weather…" and then shows the record, rounded', () => {
  freshPage('en');
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<HomeWeatherCard />, root));
  expect(root.textContent).toBe('Loading weather…');
  act(() => here({ temp: -0.4, feels: -3, code: 63, isDay: false, wind: 9, hi: 2.5, lo: -4.6, rain: 80 }));
  expect(root.querySelector('.wx-t')?.textContent).toBe('0°');
  expect(root.querySelector('.wx-l')?.textContent).toBe('Rain');
  expect(root.querySelector('.wx-more')?.textContent).toBe('Jakarta-5° / 3° · rain 80%');
});

it('shows "—" for a missing day’s high or low, and for values the reader found impossible', () => {
  freshPage('en');
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<HomeWeatherCard />, root));
  act(() => here({ temp: 29.6, feels: 33, code: 2, isDay: true, wind: 7, hi: Number.NaN, lo: 24.4, rain: 65 }));
  expect(root.querySelector('.wx-t')?.textContent).toBe('30°');
  expect(root.querySelector('.wx-more')?.textContent).toBe('Jakarta24° / — · rain 65%');
  act(() => here({ temp: Number.NaN, feels: 0, code: 2, isDay: true, wind: 0, hi: 1, lo: 0, rain: Number.NaN }));
  expect(root.querySelector('.wx-t')?.textContent).toBe('—');
  expect(root.querySelector('.wx-more')?.textContent).toBe('Jakarta0° / 1° · rain —');
});

it('never shows a forecast under another city’s name: a new city waits on its own', () => {
  freshPage('en');
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<HomeWeatherCard />, root));
  act(() => here({ temp: 31, feels: 36, code: 80, isDay: true, wind: 8, hi: 33, lo: 25, rain: 90 }));
  expect(root.querySelector('.wx-t')?.textContent).toBe('31°');
  act(() => settingsStore.set({ city: { name: 'Surabaya', lat: -7.25, lon: 112.75 } }));
  expect(root.textContent).toBe('Loading weather…');
  act(() => settingsStore.set({ city: { name: 'Jakarta again', lat: -6.2088, lon: 106.8456 } }));
  expect(root.querySelector('.wx-more span')?.textContent).toBe('Jakarta again');
});

