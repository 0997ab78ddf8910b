import { render, type ComponentChild } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { fmtClock } from '../i18n/format';
import { settingsStore, uiStore } from '../state/stores';
import { PrayerSettingsTab } from './PrayerSettingsTab';
import { PrayerSlot } from './PrayerSlot';
import { HomePrayerCard, PrayerView } from './PrayerViews';
import { prayerTimes } from './prayerTimes';

// A city whose prayers fall on the run's own local day.
const home =
  Intl.DateTimeFormat().resolvedOptions().timeZone === 'Asia/Jakarta'
    ? { name: 'Jakarta', lat: -6.2088, lon: 106.8456 }
    : { name: 'Berlin', lat: 52.52, lon: 13.405 };

let root: HTMLElement;

function mount(node: ComponentChild, city = home) {
  freshPage('en');
  settingsStore.set({ city });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(node, root));
}

const today = (y: number, m: number, d: number) => prayerTimes(new Date(y, m - 1, d, 12), home.lat, home.lon);
const rows = () => [...root.querySelectorAll('.pr-row')].map((r) => [r.className, r.textContent]);

beforeEach(() => vi.useFakeTimers());

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.unstubAllEnvs();
});

describe('PrayerView', () => {
  it('marks the next prayer on and the passed ones past', () => {
    const t = today(2025, 6, 10);
    vi.setSystemTime(t.dhuhr + 60_000);
    mount(<PrayerView />);
    expect(rows()).toEqual([
      ['pr-row past', `Fajr${fmtClock(t.fajr)}`],
      ['pr-row past', `Sunrise${fmtClock(t.sunrise)}`],
      ['pr-row past', `Dhuhr${fmtClock(t.dhuhr)}`],
      ['pr-row on', `Asr${fmtClock(t.asr)}`],
      ['pr-row', `Maghrib${fmtClock(t.maghrib)}`],
      ['pr-row', `Isha${fmtClock(t.isha)}`],
    ]);
    expect(root.querySelector('.pr-ring')?.textContent).toContain('Toward');
    expect(root.querySelector('.chip.gold')).toBeNull();
  });

  it('lists a polar night in order: the times the sun does not give read as a dash, the next one is Isha', () => {
    const tromso = { name: 'Tromsø', lat: 69.65, lon: 18.96 };
    const t = prayerTimes(new Date(2027, 0, 1, 12), tromso.lat, tromso.lon);
    vi.setSystemTime(t.dhuhr + 60_000);
    mount(<PrayerView />, tromso);
    expect(rows()).toEqual([
      ['pr-row past', `Fajr${fmtClock(t.fajr)}`],
      ['pr-row', 'Sunrise\u2014'],
      ['pr-row past', `Dhuhr${fmtClock(t.dhuhr)}`],
      ['pr-row', 'Asr\u2014'],
      ['pr-row', 'Maghrib\u2014'],
      ['pr-row on', `Isha${fmtClock(t.isha)}`],
    ]);
  });

  it('shows today’s prayers in Apia, a day ahead of UTC though west of 180°', () => {
    vi.stubEnv('TZ', 'Pacific/Apia');
    const apia = { name: 'Apia', lat: -13.8333, lon: -171.75 };
    vi.setSystemTime(new Date(2025, 5, 10, 15).getTime());
    mount(<PrayerView />, apia);
    // Dhuhr near 12:30 and asr near 15:40, on 10 June there.
    expect(rows().map(([cls]) => cls)).toEqual(['pr-row past', 'pr-row past', 'pr-row past', 'pr-row on', 'pr-row', 'pr-row']);
    const t = prayerTimes(Date.now(), apia.lat, apia.lon);
    expect(Object.values(t).map((at) => new Date(at).getDate())).toEqual([10, 10, 10, 10, 10, 10]);
  });

  it('after isha turns the fajr row on, still at today’s time', () => {
    // In winter, so that isha falls before midnight in Berlin too.
    const t = today(2025, 1, 10);
    vi.setSystemTime(t.isha + 60_000);
    mount(<PrayerView />);
    expect(rows()[0]).toEqual(['pr-row on', `Fajr${fmtClock(t.fajr)}`]);
    expect(rows()[5]?.[0]).toBe('pr-row past');
  });

  it('marks Ramadan and iftar, and the city link opens the settings', () => {
    vi.setSystemTime(new Date(2025, 2, 1, 12));
    mount(<PrayerView />);
    expect(root.querySelector('.chip.gold')?.textContent).toBe('Ramadan · Maghrib = iftar');
    expect(rows()[4]?.[1]).toMatch(/^Maghrib · Iftar/);
    expect(root.querySelector('.pr-hijri')?.textContent).toContain('Ramadan 1, 1446');
    const link = root.querySelector('.linklike') as HTMLButtonElement;
    expect(link.textContent).toBe(`${home.name} · Kemenag RI`);
    act(() => link.click());
    expect(uiStore.get().view).toBe('settings');
  });
});

describe('closed slot and home card', () => {
  it('shows the next prayer, its chip turning gold within 15 minutes', () => {
    const t = today(2025, 6, 10);
    vi.setSystemTime(t.asr - 16 * 60_000);
    mount(<PrayerSlot />);
    expect(root.textContent).toBe(`Asr ${fmtClock(t.asr)}16m`);
    expect(root.querySelector('.chip')?.className).toBe('chip');
    act(() => void vi.advanceTimersByTime(120_000));
    expect(root.querySelector('.chip')?.className).toBe('chip gold');
  });

  it('opens the prayer view from the home card', () => {
    vi.setSystemTime(today(2025, 6, 10).asr - 3_600_000);
    mount(<HomePrayerCard />);
    expect(root.querySelector('.pr-name')?.textContent).toBe('Asr');
    act(() => (root.querySelector('.b-prayer') as HTMLElement).click());
    expect(uiStore.get()).toMatchObject({ mode: 'open', view: 'prayer' });
  });
});

describe('PrayerSettingsTab', () => {
  const type = (text: string) => {
    const input = root.querySelector('.addsym input') as HTMLInputElement;
    input.value = text;
    act(() => void input.dispatchEvent(new Event('input', { bubbles: true })));
  };

  it('finds a city after a pause and stores the chosen one', async () => {
    const fetch = vi.fn(async () =>
      Response.json({ results: [{ name: 'Bandung', admin1: 'West Java', country: 'Indonesia', latitude: -6.92, longitude: 107.6 }] }),
    );
    vi.stubGlobal('fetch', fetch);
    mount(<PrayerSettingsTab />);
    type('B');
    await act(async () => void (await vi.advanceTimersByTimeAsync(1000)));
    expect(fetch).not.toHaveBeenCalled();
    type('Ba');
    await act(async () => void (await vi.advanceTimersByTimeAsync(350)));
    expect(fetch).toHaveBeenCalledTimes(1);
    const hit = root.querySelector('.drop > button') as HTMLButtonElement;
    expect(hit.textContent).toBe('BandungWest Java, Indonesia');
    act(() => hit.click());
    expect(settingsStore.get().city).toEqual({ name: 'Bandung', lat: -6.92, lon: 107.6 });
    expect(root.querySelector('.drop')).toBeNull();
    expect((root.querySelector('.addsym input') as HTMLInputElement).value).toBe('');
    expect(root.querySelector('.st-desc')?.textContent).toBe('Bandung (-6.92, 107.60) — used for prayer times & weather');
  });

  it('writes the whole prayer group on each change', () => {
    mount(<PrayerSettingsTab />);
    const select = root.querySelector('select') as HTMLSelectElement;
    select.value = 'mwl';
    act(() => void select.dispatchEvent(new Event('change', { bubbles: true })));
    act(() => (root.querySelectorAll('.seg button')[0] as HTMLButtonElement).click());
    act(() => (root.querySelector('[role="switch"]') as HTMLButtonElement).click());
    expect(settingsStore.get().prayer).toEqual({ method: 'mwl', hanafi: true, notify: true, autoPause: true, preMinutes: 0 });
  });
});
