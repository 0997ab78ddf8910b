import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { setPageLanguage } from '../i18n/language';
import { groupByDay, fmtSportsDay } from './day';
import { byNewest, gatherRecentMatches, loadLeagueTable, monthKeys, toLeagueTable, toMatch, zoneColor } from './football';
import { fmtGd } from './Football';
import { clearSportsCache, staleSportsKeys, storedPrefix, wrongShape } from './load';
import { fakeWeb, fixture, fixtureJson, type FakeWeb, settle } from './testWeb';

const inJakarta = process.env.TZ === 'Asia/Jakarta';
const now = Date.parse('2025-03-02T10:00Z');


beforeEach(() => {
  vi.useFakeTimers({ now });
  setPageLanguage('en');
});
afterEach(() => vi.useRealTimers());

describe('months asked for', () => {
  it('takes this month and the last from the local calendar', () => {
    expect(monthKeys(Date.parse('2025-01-31T20:00Z'))).toEqual(inJakarta ? ['202502', '202501'] : ['202501', '202412']);
  });
});

describe('recent matches', () => {
  let web: FakeWeb;
  beforeEach(() => {
    web = fakeWeb();
  });

  const months = (reply: Parameters<FakeWeb['route']>[1], previous = reply) => {
    web.route('dates=202503', reply);
    web.route('dates=202502', previous);
  };

  it('gathers two months, then whole years until 30 are finished; newest first, at most 40', async () => {
    months(fixture('espn/scoreboard-month.json'), fixture('espn/scoreboard-previous-month.json'));
    web.route('dates=2025&', fixture('espn/scoreboard-year.json'));
    web.route('dates=2024&', fixture('espn/scoreboard-year.json'));
    const list = await settle(gatherRecentMatches('eng.1', now));
    expect(web.urls.map((u) => new URL(u).search)).toEqual([
      '?dates=202503&limit=400',
      '?dates=202502&limit=400',
      '?dates=2025&limit=400',
    ]);
    expect(web.urls[0]).toBe('https://site.api.espn.com/apis/site/v2/sports/soccer/eng.1/scoreboard?dates=202503&limit=400');
    expect(list).toHaveLength(40);
    expect(list.map((m) => m.state)).not.toContain('pre');
    const times = list.map((m) => m.ts);
    expect([...times].sort((a, b) => b - a)).toEqual(times);
    // The running match is listed with its score and status.
    const live = list.find((m) => m.state === 'in');
    expect(live).toMatchObject({ status: "67'", home: { name: 'Chelsea', score: 1 }, away: { name: 'Everton', abbr: 'EVE' } });
  });

  it.each([
    ['empty years', '{"events":[]}', 'tidak ada data'],
    ['a failing year and an empty one', { error: 'server menjawab HTTP 500' }, 'tidak ada data'],
  ])('fails with "tidak ada data" when both months fail and the years bring nothing: %s', async (_, year, message) => {
    months({ error: 'server menjawab HTTP 500' });
    web.route('dates=2025&', year);
    web.route('dates=2024&', '{"events":{}}');
    await expect(settle(gatherRecentMatches('eng.1', now))).rejects.toThrow(message);
  });

  it('shows the year when both months fail', async () => {
    months({ error: 'server menjawab HTTP 500' });
    web.route('dates=2025&', fixture('espn/scoreboard-year.json'));
    expect(await settle(gatherRecentMatches('eng.1', now))).toHaveLength(40);
  });

  it('reads a match with missing parts as empty values, and drops one without both sides', () => {
    expect(toMatch({ competitions: [{ competitors: [{ homeAway: 'home' }] }] })).toBeNull();
    const m = toMatch({ competitions: [{ competitors: [{ homeAway: 'home', team: { displayName: 'Persija' } }, { homeAway: 'away', score: 'x' }] }] });
    expect(m).toMatchObject({ id: '', state: 'pre', status: '', home: { name: 'Persija', abbr: 'PER', score: 0, winner: false }, away: { name: '', abbr: '', score: 0 } });
    expect(Number.isNaN(m?.ts)).toBe(true);
    expect(fmtSportsDay(m?.ts ?? NaN, true)).toBe('');
    expect([{ ts: NaN }, { ts: 5 }, { ts: 9 }].sort(byNewest).map((x) => x.ts)).toEqual([9, 5, NaN]);
  });

  it('groups consecutive matches by local day', () => {
    const days = groupByDay([{ ts: Date.parse('2025-03-01T17:30Z') }, { ts: Date.parse('2025-03-01T16:30Z') }]);
    expect(days.map((d) => d.items.length)).toEqual(inJakarta ? [1, 1] : [2]);
    expect(days[0]?.day).toBe(inJakarta ? 'Sun, Mar 2' : 'Sat, Mar 1');
  });
});

describe('league table', () => {
  it('reads ranks, zones and the legend', () => {
    const t = toLeagueTable(fixtureJson('espn/standings.json'));
    expect(t.season).toBe('2024-25 English Premier League');
    expect(t.rows.map((r) => [r.rank, r.abbr, r.gd, r.zone?.color])).toEqual([
      [1, 'LIV', 34, '#81D6AC'],
      [2, 'ARS', 0, '#81D6AC'],
      // No rank stat: its place in the answer plus one.
      [4, 'NEW', 5, undefined],
      [18, 'IPS', -3, '#FF7F84'],
    ]);
    expect(t.rows[0]).toMatchObject({ p: 24, w: 17, d: 5, l: 1, gf: 55, ga: 21, pts: 56, logo: 'https://a.espncdn.com/i/teamlogos/soccer/500/364.png' });
    expect(t.legend).toEqual([
      { color: '#81D6AC', text: 'Champions League' },
      { color: '#FF7F84', text: 'Relegation' },
    ]);
  });

  it.each([
    ['##ff0000', '#ff0000'],
    ['ff0000', '#ff0000'],
    ['#ff0000', '#ff0000'],
  ])('writes the note colour %s as %s', (raw, color) => expect(zoneColor(raw)).toBe(color));

  it.each([
    [0, '0'],
    [5, '+5'],
    [-3, '-3'],
  ])('shows a goal difference of %i as %s', (gd, text) => expect(fmtGd(gd)).toBe(text));

  it('reads an answer without groups as an empty table', () => {
    expect(toLeagueTable({ children: {} })).toEqual({ season: '', rows: [], legend: [] });
  });

  it('asks for the standings path of the league', async () => {
    const web = fakeWeb();
    web.route('/standings', fixture('espn/standings.json'));
    await settle(loadLeagueTable('eng.1'));
    expect(web.urls).toEqual(['https://site.api.espn.com/apis/v2/sports/soccer/eng.1/standings']);
  });

  it.each(['{}', '[]', '{"children":null}', '"busy"'])(
    'takes a 200 answer of %s for a failed attempt: the good table stays in memory and storage',
    async (wrong) => {
      const web = fakeWeb();
      web.route('/standings', fixture('espn/standings.json'));
      const good = await settle(loadLeagueTable('eng.1'));
      expect(good.rows.length).toBeGreaterThan(0);
      const stored = web.storage.data.get(storedPrefix + 'fb:table:eng.1');

      web.route('/standings', wrong);
      clearSportsCache();
      expect(await settle(loadLeagueTable('eng.1'))).toEqual(good);
      expect(web.urls).toHaveLength(4);
      expect(staleSportsKeys()).toEqual(['fb:table:eng.1']);
      expect(web.storage.data.get(storedPrefix + 'fb:table:eng.1')).toBe(stored);

      // Without anything older the view gets the failure, not an empty table.
      web.storage.data.clear();
      clearSportsCache();
      await expect(settle(loadLeagueTable('eng.1'))).rejects.toThrow(wrongShape);
    },
  );
});
