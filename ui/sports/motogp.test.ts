import { afterEach, describe, expect, it, vi } from 'vitest';
import { clearSportsCache } from './load';
import { loadMotoIds, loadMotoResult, loadMotoStandings, titleCase, toMotoIds, toMotoRaces, toMotoRows, toMotoStandings } from './motogp';
import { fakeWeb, fixture, fixtureJson, routeMotoIds, type FakeWeb, settle } from './testWeb';

const cats = fixtureJson('motogp/categories.json');


afterEach(() => vi.useRealTimers());

describe('season and classes', () => {
  it.each([
    ['the current season', fixtureJson('motogp/seasons.json'), 'db8dc197-c7b2-4c1b-b3a4-6dc534c014ef', 2025],
    ['the first season when none is current', [{ id: 'a', year: 2023 }, { id: 'b', year: 2024 }], 'a', 2023],
  ])('takes %s', (_, seasons, id, year) => {
    expect(toMotoIds(seasons, cats)).toMatchObject({ season: id, year });
  });

  it('finds classes by their plain names and falls back to MotoGP', () => {
    expect(toMotoIds([], cats).cats).toEqual({
      motogp: 'e8c110ad-64aa-4e8e-8a86-f2f152f6a942',
      moto2: '549640b8-fd9c-4245-acfd-60e4bc38b25c',
      moto3: '954f7e65-2ef2-4423-b949-4961cc603e45',
    });
    const noMoto3 = [{ id: 'm2', name: 'Moto2™' }, { id: 'gp', name: 'MotoGP™' }];
    expect(toMotoIds([], noMoto3).cats).toEqual({ motogp: 'gp', moto2: 'm2', moto3: 'gp' });
  });

  it.each([
    ['no seasons', '[]', fixture('motogp/categories.json')],
    ['no categories', fixture('motogp/seasons.json'), '{}'],
  ])('fails on %s instead of caching ids without a season', async (_, seasons, categories) => {
    vi.useFakeTimers();
    const web = fakeWeb();
    web.route('/results/seasons', seasons);
    web.route('/results/categories', categories);
    await expect(settle(loadMotoIds())).rejects.toThrow('tidak ada data');
  });
});

describe('names', () => {
  it.each([
    ['GRAN PREMIO DI SAN MARINO E DELLA RIVIERA DI RIMINI', 'Gran Premio di San Marino E Della Riviera di Rimini'],
    ['GRAN PREMIO DE ESPAÑA', 'Gran Premio de España'],
    ['THE GRAND PRIX OF THE AMERICAS', 'the Grand Prix of the Americas'],
  ])('%s → %s', (raw, name) => expect(titleCase(raw)).toBe(name));
});

describe('events', () => {
  it('drops tests, sorts by start and marks the first open event next', () => {
    const races = toMotoRaces(fixtureJson('motogp/events.json'));
    expect(races.map((r) => [r.id, r.round, r.status])).toEqual([
      ['ev-qatar', 1, 'done'],
      ['ev-spain', 2, 'done'],
      ['ev-sanmarino', 3, 'next'],
      ['ev-valencia', 4, 'upcoming'],
    ]);
    expect(races[1]).toMatchObject({
      name: 'Gran Premio de España',
      circuit: 'Circuito de Jerez - Angel Nieto',
      place: 'Jerez de la Frontera, Spain',
      ts: Date.parse('2025-04-27T14:00:00Z'),
      timed: false,
    });
    expect(races[3]?.place).toBe('Spain');
    expect(toMotoRaces({ events: [] })).toEqual([]);
  });
});

describe('classification', () => {
  it('shows the winner time and the others’ gaps, without unplaced riders', () => {
    expect(toMotoRows(fixtureJson('motogp/classification-race.json'))).toEqual([
      { pos: '1', no: '93', rid: 'rid-93', name: 'Marc Marquez', team: 'Ducati Lenovo Team', time: '40:22.987', pts: 25 },
      { pos: '2', no: '73', rid: 'rid-73', name: 'Alex Marquez', team: 'Ducati', time: '+1.712', pts: 20 },
      { pos: '3', no: '63', rid: 'rid-63', name: 'Francesco Bagnaia', team: 'Ducati Lenovo Team', time: '', pts: 16 },
    ]);
  });

  it('reads standings with the place in the list for a missing position', () => {
    expect(toMotoStandings(fixtureJson('motogp/standings.json'))).toEqual([
      { pos: 1, rid: 'rid-93', name: 'Marc Marquez', team: 'Ducati Lenovo Team', pts: 171, wins: 5, no: '93' },
      { pos: 2, rid: 'rid-73', name: 'Alex Marquez', team: 'BK8 Gresini Racing MotoGP', pts: 129, no: '73' },
    ]);
  });
});

describe('event results', () => {
  const sessions = (race?: string, sprint?: string) =>
    JSON.stringify([
      ...(race ? [{ id: 'ses-rac', type: 'RAC', status: race }] : []),
      ...(sprint ? [{ id: 'ses-spr', type: 'SPR', status: sprint }] : []),
    ]);

  function web(): FakeWeb {
    vi.useFakeTimers();
    const w = fakeWeb();
    routeMotoIds(w);
    w.route('/session/ses-rac/classification', fixture('motogp/classification-race.json'));
    w.route('/session/ses-spr/classification', fixture('motogp/classification-sprint.json'));
    return w;
  }

  it.each([
    ['race and sprint', sessions('FINISHED', 'FINISHED'), { cancelled: false, hasSprint: true, complete: true }, 3, 2, true],
    ['a cancelled race after a sprint', sessions('CANCELLED', 'FINISHED'), { cancelled: true, hasSprint: true, complete: true }, 0, 2, true],
    ['race and sprint cancelled', sessions('CANCELLED', 'CANCELLED'), { cancelled: true, hasSprint: false, complete: true }, 0, 0, true],
    ['no race session yet', sessions(undefined, undefined), { cancelled: false, hasSprint: false, complete: true }, 0, 0, false],
  ])('reads %s', async (_, list, flags, race, sprint, final) => {
    const w = web();
    w.route('/results/sessions', list);
    const r = await settle(loadMotoResult('ev-qatar', 'moto3'));
    expect(r).toMatchObject(flags);
    expect([r.race.length, r.sprint.length]).toEqual([race, sprint]);
    expect(w.urls).toContain(
      'https://api.motogp.pulselive.com/motogp/v1/results/sessions?eventUuid=ev-qatar&categoryUuid=954f7e65-2ef2-4423-b949-4961cc603e45',
    );
    clearSportsCache();
    const before = w.urls.filter((u) => u.includes('/sessions')).length;
    await settle(loadMotoResult('ev-qatar', 'moto3'));
    expect(w.urls.filter((u) => u.includes('/sessions')).length > before).toBe(!final);
  });

  it('keeps a result whose sprint failed incomplete', async () => {
    const w = web();
    w.route('/results/sessions', sessions('FINISHED', 'FINISHED'));
    w.route('/session/ses-spr/classification', { error: 'server menjawab HTTP 500' });
    expect(await settle(loadMotoResult('ev-qatar'))).toMatchObject({ hasSprint: true, complete: false, sprint: [] });
  });

  it('asks for the standings of the season and class', async () => {
    const w = web();
    w.route('/results/standings', fixture('motogp/standings.json'));
    await settle(loadMotoStandings('moto2'));
    expect(w.urls).toEqual([
      'https://api.motogp.pulselive.com/motogp/v1/results/seasons',
      'https://api.motogp.pulselive.com/motogp/v1/results/categories?seasonUuid=db8dc197-c7b2-4c1b-b3a4-6dc534c014ef',
      'https://api.motogp.pulselive.com/motogp/v1/results/standings?seasonUuid=db8dc197-c7b2-4c1b-b3a4-6dc534c014ef&categoryUuid=549640b8-fd9c-4245-acfd-60e4bc38b25c',
    ]);
  });
});
