import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import { fmtClock } from '../i18n/format';
import { freshPage } from '../app/testSupport';
import { settingsStore } from '../state/stores';
import { RaceList, ResultList, SeriesStandings } from './Motor';
import { SportsView } from './SportsView';
import { toMotoIds, toMotoRaces } from './motogp';
import { fakeWeb, fixture, fixtureJson, routeMotoIds, type FakeWeb } from './testWeb';
import { sportsViewState } from './viewState';

let root: HTMLElement;
let web: FakeWeb;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.parse('2025-04-20T10:00Z') });
  freshPage('en');
  web = fakeWeb();
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  connectBridge({});
  vi.useRealTimers();
});

/** Lets answers, retries and renders run for `ms`, in steps so chained work gets its turn. */
async function wait(ms = 0) {
  for (let i = 0; i < 8; i++) {
    await act(async () => {
      await vi.advanceTimersByTimeAsync(ms / 8);
    });
  }
}

const texts = (sel: string) => [...root.querySelectorAll(sel)].map((e) => e.textContent ?? '');
const button = (text: string) => {
  const b = [...root.querySelectorAll<HTMLElement>('button')].find((e) => e.textContent === text || e.title === text);
  if (!b) throw new Error(`no button "${text}"`);
  return b;
};
const click = (el: HTMLElement) => void act(() => el.click());

function routeFootball() {
  web.route('/scoreboard', fixture('espn/scoreboard-month.json'));
  web.route('/standings', fixture('espn/standings.json'));
}

describe('football tabs', () => {
  it('shows a league from memory when coming back within its lifetime', async () => {
    routeFootball();
    sportsViewState.set({ tab: 'epl' });
    act(() => render(<SportsView />, root));
    await wait();
    expect(texts('.sp-match .score')).toContain('2 – 1');
    expect(root.querySelector('.sp-match.live .dot')).not.toBeNull();
    const asked = web.urls.length;
    click(button('La Liga'));
    await wait();
    expect(web.urls.length).toBeGreaterThan(asked);
    const afterLaLiga = web.urls.length;
    click(button('Premier League'));
    await wait(7 * 60_000);
    expect(web.urls).toHaveLength(afterLaLiga);
    // Only recent matches were loaded: the line names no time until the league's table has one.
    expect(root.querySelector('.sp-line')?.textContent).toBe('Source: ESPN');

    // A reload empties the whole memory: the next visit of another tab asks again.
    click(button('Reload'));
    await wait();
    const afterReload = web.urls.length;
    click(button('La Liga'));
    await wait();
    expect(web.urls.length).toBeGreaterThan(afterReload);
  });

  it('dates the line by the league table, not by newer recent matches', async () => {
    routeFootball();
    sportsViewState.set({ tab: 'epl', sub: 'b' });
    act(() => render(<SportsView />, root));
    await wait(2000);
    const tableTime = `Source: ESPN · updated ${fmtClock(Date.parse('2025-04-20T10:00Z'))}`;
    expect(root.querySelector('.sp-line')?.textContent).toBe(tableTime);
    await wait(20 * 60_000);
    click(button('Recent matches'));
    await wait(4000);
    expect(texts('.sp-match .score')).toContain('2 – 1');
    expect(root.querySelector('.sp-line')?.textContent).toBe(tableTime);
  });

  it('drops a late answer for a tab already left', async () => {
    let release: (v: string) => void = () => {};
    web.route('eng.1/scoreboard', () => new Promise<string>((r) => (release = r)));
    web.route('esp.1/scoreboard', '{"events":[]}');
    sportsViewState.set({ tab: 'epl' });
    act(() => render(<SportsView />, root));
    await wait();
    expect(root.textContent).toContain('Loading data…');
    click(button('La Liga'));
    await wait();
    release(fixture('espn/scoreboard-month.json'));
    await wait();
    expect(root.textContent).toContain('No matches yet.');
    expect(root.querySelectorAll('.sp-match')).toHaveLength(0);
  });

  it('shows the table with zone bars set only as style values, and the legend', async () => {
    routeFootball();
    sportsViewState.set({ tab: 'epl', sub: 'b' });
    act(() => render(<SportsView />, root));
    await wait();
    const first = root.querySelector<HTMLElement>('.sp-row .rank');
    expect(first?.style.getPropertyValue('--zone')).toBe('#81D6AC');
    expect(texts('.sp-legend span')).toEqual(['Champions League', 'Relegation']);
    expect(texts('.sp-row .pts')).toEqual(['56', '50', '44', '15']);
  });
});

describe('errors and older data', () => {
  it('shows the error block, and the list after "Try again"', async () => {
    routeMotoIds(web);
    web.route('/results/standings', { error: 'server menjawab HTTP 500' });
    sportsViewState.set({ tab: 'motogp', sub: 'b' });
    act(() => render(<SportsView />, root));
    await wait(5000);
    expect(root.textContent).toContain("Couldn't load sports data. Check your internet connection.");
    expect(root.querySelector('.sp-err-text')?.textContent).toBe('server responded with HTTP 500');
    web.route('/results/standings', fixture('motogp/standings.json'));
    click(button('Try again'));
    await wait();
    expect(texts('.sp-row .names b')).toEqual(['Marc Marquez', 'Alex Marquez']);
  });

  it('shows older stored data and says so', async () => {
    web.storage.data.set('nimbara.sports.v2:fb:table:eng.1', JSON.stringify({ at: Date.parse('2025-04-01T08:00Z'), v: { season: 'Old', rows: [], legend: [] } }));
    web.route('/standings', { error: 'server menjawab HTTP 500' });
    sportsViewState.set({ tab: 'epl', sub: 'b' });
    act(() => render(<SportsView />, root));
    await wait(5000);
    expect(root.querySelector('.sp-head .club')?.textContent).toBe('Old');
    expect(root.querySelector('.sp-line')?.textContent).toMatch(/ · saved data$/);
  });
});

describe('MotoGP with the service silent', () => {
  it('shows the saved race list once the first step has failed, and the fresh one when the rest of the chain answers', async () => {
    const at = Date.parse('2025-04-19T08:00Z');
    const ids = toMotoIds(fixtureJson('motogp/seasons.json'), fixtureJson('motogp/categories.json'));
    const races = toMotoRaces(fixtureJson('motogp/events.json'));
    const saved = races.map((r) => ({ ...r, name: 'Saved ' + r.name }));
    web.storage.data.set('nimbara.sports.v2:mgp:ids', JSON.stringify({ at, v: ids }));
    web.storage.data.set('nimbara.sports.v2:mgp:races', JSON.stringify({ at, v: { year: ids.year, races: saved } }));
    // Each attempt ends as the host's downloader ends a silent one, after 30 s.
    const silent = () =>
      new Promise<string>((_, fail) => setTimeout(() => fail(new Error('gagal terhubung: Operation timed out after 30000 milliseconds')), 30_000));
    web.route('/results/', silent);
    sportsViewState.set({ tab: 'motogp', sub: 'a' });
    act(() => render(<SportsView />, root));
    // Three attempts at the seasons, 30 s each with 0.6 and 2.4 s between them, end at 93 s.
    await wait(92_000);
    expect(root.textContent).toContain('Loading data…');
    // The line reads its marks every 1.5 s.
    await wait(3000);
    expect(texts('.sp-race b')).toEqual(saved.map((r) => r.name));
    expect(root.querySelector('.sp-line')?.textContent).toMatch(/ · saved data$/);
    // The events are still being asked for: their second attempt answers, at 123.6 s.
    web.route('/results/events', fixture('motogp/events.json'));
    await wait(29_000);
    await wait();
    expect(texts('.sp-race b')).toEqual(races.map((r) => r.name));
  });
});

describe('stored answers of another shape', () => {
  it('count as absent: a failed load shows its error, and the next tab still opens', async () => {
    web.storage.data.set('nimbara.sports.v2:fb:table:eng.1', JSON.stringify({ at: 1, v: { season: 5, rows: 'x' } }));
    web.route('/standings', { error: 'server menjawab HTTP 500' });
    sportsViewState.set({ tab: 'epl', sub: 'b' });
    act(() => render(<SportsView />, root));
    await wait(5000);
    expect(root.textContent).toContain("Couldn't load sports data. Check your internet connection.");
    expect(root.textContent).not.toContain('Loading data…');
    web.route('/standings', fixture('espn/standings.json'));
    act(() => sportsViewState.set({ tab: 'laliga' }));
    await wait(5000);
    expect(texts('.sp-row .pts').length).toBeGreaterThan(0);
  });
});

describe('motorsport', () => {
  it('fetches MotoGP winners ahead, two at a time, and shows the picked race', async () => {
    routeMotoIds(web);
    web.route('/results/events', fixture('motogp/events.json'));
    let inFlight = 0;
    let most = 0;
    web.route('/results/sessions', async () => {
      inFlight++;
      most = Math.max(most, inFlight);
      await new Promise((r) => setTimeout(r, 100));
      inFlight--;
      return JSON.stringify([{ id: 'ses-rac', type: 'RAC', status: 'FINISHED' }]);
    });
    web.route('/session/ses-rac/classification', fixture('motogp/classification-race.json'));
    act(() => render(<RaceList kind="motogp" cls="motogp" />, root));
    await wait(1000);
    expect(most).toBe(2);
    expect(texts('.sp-winner')).toEqual(['Marc Marquez', 'Marc Marquez']);
    expect(texts('.sp-race .chip')).toEqual(['Next']);
    expect(root.querySelector('.sp-race.on b')?.textContent).toBe('Gran Premio de España');
    expect(texts('.sp-result .time')).toEqual(['40:22.987', '+1.712', '']);
  });

  it('shows an empty calendar as not available yet', async () => {
    web.route('/current.json', '{"MRData":{"RaceTable":{"season":"2026","Races":[]}}}');
    web.route('/results/1.json', '{"MRData":{"RaceTable":{"Races":[]}}}');
    act(() => render(<RaceList kind="f1" cls="motogp" />, root));
    await wait();
    expect(root.textContent).toBe('Results are not available yet.');
  });

  it('shows the sprint first while only it has results', async () => {
    web.route('/current.json', fixture('jolpica/current.json'));
    web.route('/results/1.json', '{"MRData":{"RaceTable":{"Races":[]}}}');
    web.route('/2025/2/results.json', '{"MRData":{"RaceTable":{"Races":[{"Results":[]}]}}}');
    web.route('/2025/2/sprint.json', fixture('jolpica/sprint.json'));
    sportsViewState.set({ sel: { f1: '2' } });
    act(() => render(<RaceList kind="f1" cls="motogp" />, root));
    await wait();
    expect(root.querySelector('.seg .on')?.textContent).toBe('Sprint');
    expect(texts('.sp-result .names b')).toEqual(['Lewis Hamilton', 'Oscar Piastri']);
  });

  it.each([
    [true, ['/seasons', '/categories', '/standings', '/riders']],
    [false, ['/seasons', '/categories', '/standings']],
  ])('with rider photos %s, asks for the photo list beside the standings, not after them', async (on, asked) => {
    settingsStore.set({ sportsPhotos: on });
    routeMotoIds(web);
    let release: (v: string) => void = () => {};
    web.route('/results/standings', () => new Promise<string>((r) => (release = r)));
    web.route('/riders', fixture('motogp/riders.json'));
    act(() => render(<SeriesStandings kind="motogp" cls="motogp" />, root));
    await wait();
    const paths = () => web.urls.map((u) => new URL(u).pathname.replace(/^.*(?=\/)/, ''));
    expect(paths()).toEqual(asked);
    release(fixture('motogp/standings.json'));
    await wait();
    expect(texts('.sp-row .names b')).toEqual(['Marc Marquez', 'Alex Marquez']);
    expect(paths()).toEqual(asked);
    expect(root.querySelectorAll('.rider-photo')).toHaveLength(on ? 2 : 0);
  });

  it('asks for no photo at all with rider photos off', async () => {
    settingsStore.set({ sportsPhotos: false });
    act(() => render(<ResultList rows={[{ pos: '1', name: 'A', team: '', time: '', rid: 'rid-93' }, { pos: '2', name: 'B', team: '', time: '', rid: 'wiki:B' }]} />, root));
    await wait(1000);
    expect(root.querySelector('.rider-photo')).toBeNull();
    expect(web.urls).toEqual([]);
  });
});
