import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearSportsCache } from './load';
import { loadF1Result, loadF1Standings, toF1Races, toF1Result, toF1Rows, toF1Standings } from './f1';
import { defaultRace } from './races';
import { fakeWeb, fixture, fixtureJson, settle } from './testWeb';

const calendar = fixtureJson('jolpica/current.json');
const winners = fixtureJson('jolpica/winners.json');


afterEach(() => vi.useRealTimers());

describe('race calendar', () => {
  it('gives each race its status, winner and time', () => {
    const { season, races } = toF1Races(calendar, winners, Date.parse('2025-04-06T13:00Z'));
    expect(season).toBe('2025');
    expect(races.map((r) => [r.id, r.round, r.status, r.timed, r.winner])).toEqual([
      ['1', 1, 'done', true, 'Lando Norris'],
      // Past without a winner: finished all the same.
      ['2', 2, 'done', true, undefined],
      // No start time: noon UTC, live for three hours.
      ['3', 3, 'live', false, undefined],
      ['4', 4, 'next', true, undefined],
    ]);
    expect(races[0]).toMatchObject({
      name: 'Australian Grand Prix',
      circuit: 'Albert Park Grand Prix Circuit',
      place: 'Melbourne, Australia',
      ts: Date.parse('2025-03-16T04:00:00Z'),
      winnerTeam: 'McLaren',
    });
    expect(races[2]?.ts).toBe(Date.parse('2025-04-06T12:00:00Z'));
  });

  it.each([
    ['2025-04-06T11:59:59Z', 'next', 'upcoming'],
    ['2025-04-06T12:00:00Z', 'live', 'next'],
    ['2025-04-06T14:59:59Z', 'live', 'next'],
    ['2025-04-06T15:00:00Z', 'done', 'next'],
  ])('at %s the untimed race is %s and the next one %s', (at, third, fourth) => {
    const { races } = toF1Races(calendar, null, Date.parse(at));
    expect([races[2]?.status, races[3]?.status]).toEqual([third, fourth]);
  });

  it('picks the latest finished or running race, else the first', () => {
    const during = toF1Races(calendar, winners, Date.parse('2025-04-06T13:00Z')).races;
    expect(defaultRace(during)?.id).toBe('3');
    const before = toF1Races(calendar, null, Date.parse('2025-01-01T00:00Z')).races;
    expect(before.map((r) => r.status)).toEqual(['next', 'upcoming', 'upcoming', 'upcoming']);
    expect(defaultRace(before)?.id).toBe('1');
    expect(defaultRace([])).toBeUndefined();
  });

  it.each([[null], ['Lando Norris'], [7], [[]]])('counts a first result of %j as no winner', (first: unknown) => {
    const answer = { MRData: { RaceTable: { Races: [{ round: '4', Results: [first] }] } } };
    const { races } = toF1Races(calendar, answer, Date.parse('2025-04-06T13:00Z'));
    expect(races[3]).toMatchObject({ id: '4', status: 'next' });
    expect(races[3]?.winner).toBeUndefined();
  });

  it('reads a race without a date as untimed and never live or next', () => {
    const { races } = toF1Races({ MRData: { RaceTable: { Races: [{ round: '9' }] } } }, null, Date.now());
    expect(races[0]).toMatchObject({ status: 'upcoming', name: '', place: '', round: 9 });
  });
});

describe('results', () => {
  it('reads the rows: times, statuses, points and portrait ids', () => {
    const rows = toF1Result(fixtureJson('jolpica/result.json'), fixtureJson('jolpica/sprint.json')).race;
    expect(rows.map((r) => [r.pos, r.time, r.pts, r.rid])).toEqual([
      ['1', '1:30:55.026', 25, 'wiki:Oscar_Piastri'],
      ['2', '+9.748', 18, 'wiki:Lando_Norris'],
      ['3', 'Lapped', 0, 'wiki:George_Russell_(racing_driver)'],
      ['4', 'Retired', undefined, 'wiki:Max_Verstappen'],
    ]);
    expect(rows[0]).toMatchObject({ no: '4', name: 'Oscar Piastri', team: 'McLaren' });
    expect(toF1Rows(Array.from({ length: 20 }, () => ({})))).toHaveLength(10);
  });

  it.each([
    ['a sprint weekend', 'jolpica/sprint.json', { hasSprint: true, complete: true }],
    ['no sprint', 'jolpica/sprint-none.json', { hasSprint: false, complete: true }],
  ])('reads %s', (_, sprint, expected) => {
    expect(toF1Result(fixtureJson('jolpica/result.json'), fixtureJson(sprint))).toMatchObject(expected);
  });

  it.each([
    ['null', null],
    ['a result of another shape', { race: 'x', complete: true }],
    ['a result whose rows lack their fields', { race: [{ pos: 1 }], sprint: [], hasSprint: false, cancelled: false, complete: true }],
  ])('loads afresh over a stored final entry holding %s', async (_, v) => {
    vi.useFakeTimers();
    const web = fakeWeb();
    web.storage.data.set('nimbara.sports.v2:f1:result:2025:2', JSON.stringify({ at: 1, v }));
    web.route('/2025/2/results.json', fixture('jolpica/result.json'));
    web.route('/2025/2/sprint.json', fixture('jolpica/sprint.json'));
    expect(await settle(loadF1Result('2025', '2'))).toMatchObject({ hasSprint: true, complete: true });
    expect(web.urls.some((u) => u.includes('/2025/2/results.json'))).toBe(true);
  });

  it('keeps a result whose sprint failed non-final, then serves the complete one from storage', async () => {
    vi.useFakeTimers();
    const web = fakeWeb();
    web.route('/2025/2/results.json', fixture('jolpica/result.json'));
    web.route('/2025/2/sprint.json', { error: 'server menjawab HTTP 500' });
    const first = await settle(loadF1Result('2025', '2'));
    expect(first).toMatchObject({ hasSprint: false, complete: false, sprint: [] });
    expect(first.race).toHaveLength(4);
    expect(web.urls).toContain('https://api.jolpi.ca/ergast/f1/2025/2/results.json?limit=40');

    clearSportsCache();
    web.route('/2025/2/sprint.json', fixture('jolpica/sprint.json'));
    const asked = web.urls.length;
    expect(await settle(loadF1Result('2025', '2'))).toMatchObject({ hasSprint: true, complete: true });
    expect(web.urls.length).toBeGreaterThan(asked);

    clearSportsCache();
    const done = web.urls.length;
    expect(await settle(loadF1Result('2025', '2'))).toMatchObject({ complete: true });
    expect(web.urls).toHaveLength(done);
  });
});

describe('standings', () => {
  it('shows drivers with their last team and portrait, teams without', () => {
    const drivers = toF1Standings('drivers', fixtureJson('jolpica/driverStandings.json'));
    expect(drivers[1]).toEqual({ pos: 2, rid: 'wiki:Yuki_Tsunoda', name: 'Yuki Tsunoda', team: 'Red Bull', pts: 32, wins: 0, no: '8' });
    const teams = toF1Standings('teams', fixtureJson('jolpica/constructorStandings.json'));
    expect(teams).toEqual([
      { pos: 1, name: 'McLaren', team: '', pts: 78, wins: 2 },
      { pos: 2, name: 'Mercedes', team: '', pts: 35, wins: 0 },
    ]);
  });

  it('asks for the table paths', async () => {
    const web = fakeWeb();
    web.route('Standings', '{"MRData":{"StandingsTable":{"StandingsLists":[]}}}');
    await loadF1Standings('drivers');
    await loadF1Standings('teams');
    expect(web.urls).toEqual([
      'https://api.jolpi.ca/ergast/f1/current/driverStandings.json?limit=40',
      'https://api.jolpi.ca/ergast/f1/current/constructorStandings.json?limit=40',
    ]);
  });
});
