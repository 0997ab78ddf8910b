// Formula 1 from the Ergast-compatible service: the season's calendar with
// winners, each race's result with its sprint, and both standings tables.
import { cached, defaultLifetime, getJSONWithRetry } from './load';
import { jolpicaBase, query } from './hosts';
import { wikiRid } from './photos';
import { joinPlace, type Race, type RaceResult, type RaceStatus, type ResultRow, type StandingRow } from './races';
import { list, listAt, num, obj, optNum, optText, text } from './read';
import { isF1Races, isRaceResult, isStandings } from './shapes';

const threeHours = 10_800_000;

const fullName = (driver: unknown) =>
  [text(obj(driver).givenName), text(obj(driver).familyName)].filter((s) => s !== '').join(' ');

const raceTable = (answer: unknown) => obj(obj(obj(answer).MRData).RaceTable);
const hasRaces = listAt('MRData', 'RaceTable', 'Races');

/** The calendar's races with their status, given the winners by round. */
export function toF1Races(calendar: unknown, winnersAnswer: unknown, now: number): { season: string; races: Race[] } {
  const table = raceTable(calendar);
  const winners = new Map<string, Record<string, unknown>>();
  for (const r of list(raceTable(winnersAnswer).Races).map(obj)) {
    // Only a result record names a winner; a null (or any other value) in its place is none.
    const first = list(r.Results)[0];
    const win = obj(first);
    if (win === first) winners.set(text(r.round), win);
  }
  let nextGiven = false;
  const races = list(table.Races).map((raw): Race => {
    const r = obj(raw);
    const time = text(r.time);
    const ts = Date.parse(`${text(r.date)}T${time || '12:00:00Z'}`);
    const round = text(r.round);
    const win = winners.get(round);
    let status: RaceStatus;
    if (win) status = 'done';
    else if (ts <= now && now < ts + threeHours) status = 'live';
    else if (ts > now && !nextGiven) {
      status = 'next';
      nextGiven = true;
    } else if (ts <= now) status = 'done';
    else status = 'upcoming';
    const circuit = obj(r.Circuit);
    const loc = obj(circuit.Location);
    const race: Race = {
      id: round,
      round: num(round),
      name: text(r.raceName),
      circuit: text(circuit.circuitName),
      place: joinPlace(text(loc.locality), text(loc.country)),
      ts,
      status,
      timed: time !== '',
    };
    if (win) {
      race.winner = fullName(win.Driver);
      race.winnerTeam = text(obj(win.Constructor).name);
    }
    return race;
  });
  return { season: text(table.season), races };
}

export function loadF1Races(): Promise<{ season: string; races: Race[] }> {
  return cached(
    'f1:races',
    async () => {
    const [calendar, winners] = await Promise.all([
      getJSONWithRetry(`${jolpicaBase}/current.json` + query([['limit', 100]]), hasRaces),
      getJSONWithRetry(`${jolpicaBase}/current/results/1.json` + query([['limit', 100]]), hasRaces).catch(() => null),
    ]);
    return toF1Races(calendar, winners, Date.now());
    },
    defaultLifetime,
    undefined,
    isF1Races,
  );
}

export function toF1Rows(rows: unknown): ResultRow[] {
  return list(rows)
    .slice(0, 10)
    .map((raw): ResultRow => {
      const r = obj(raw);
      const driver = obj(r.Driver);
      const row: ResultRow = {
        pos: text(r.position),
        name: fullName(driver),
        team: text(obj(r.Constructor).name),
        time: text(obj(r.Time).time) || text(r.status),
      };
      const no = optText(r.number);
      if (no !== undefined) row.no = no;
      const rid = wikiRid(text(driver.url));
      if (rid) row.rid = rid;
      const pts = optNum(r.points);
      if (pts !== undefined) row.pts = pts;
      return row;
    });
}

export function toF1Result(raceAnswer: unknown, sprintAnswer: unknown | null): RaceResult {
  const race = toF1Rows(obj(list(raceTable(raceAnswer).Races)[0]).Results);
  const sprint = sprintAnswer === null ? [] : toF1Rows(obj(list(raceTable(sprintAnswer).Races)[0]).SprintResults);
  return { race, sprint, hasSprint: sprint.length > 0, cancelled: false, complete: sprintAnswer !== null };
}

export function loadF1Result(season: string, round: string): Promise<RaceResult> {
  const base = `${jolpicaBase}/${encodeURIComponent(season)}/${encodeURIComponent(round)}`;
  return cached(
    `f1:result:${season}:${round}`,
    async () => {
      const [race, sprint] = await Promise.all([
        getJSONWithRetry(`${base}/results.json` + query([['limit', 40]]), hasRaces),
        getJSONWithRetry(`${base}/sprint.json` + query([['limit', 40]]), hasRaces).catch(() => null),
      ]);
      return toF1Result(race, sprint);
    },
    1_800_000,
    (v) => v.complete && v.race.length > 0,
    isRaceResult,
  );
}

export function toF1Standings(which: 'drivers' | 'teams', answer: unknown): StandingRow[] {
  const lists = obj(obj(obj(answer).MRData).StandingsTable).StandingsLists;
  const first = obj(list(lists)[0]);
  if (which === 'teams') {
    return list(first.ConstructorStandings).map((raw) => {
      const e = obj(raw);
      const row: StandingRow = { pos: num(e.position), name: text(obj(e.Constructor).name), team: '', pts: num(e.points) };
      const wins = optNum(e.wins);
      if (wins !== undefined) row.wins = wins;
      return row;
    });
  }
  return list(first.DriverStandings).map((raw) => {
    const e = obj(raw);
    const driver = obj(e.Driver);
    const teams = list(e.Constructors);
    const row: StandingRow = {
      pos: num(e.position),
      name: fullName(driver),
      team: text(obj(teams[teams.length - 1]).name),
      pts: num(e.points),
    };
    const rid = wikiRid(text(driver.url));
    if (rid) row.rid = rid;
    const wins = optNum(e.wins);
    if (wins !== undefined) row.wins = wins;
    const no = optText(driver.permanentNumber);
    if (no !== undefined) row.no = no;
    return row;
  });
}

export function loadF1Standings(which: 'drivers' | 'teams'): Promise<StandingRow[]> {
  const path = which === 'drivers' ? 'driverStandings' : 'constructorStandings';
  return cached(
    'f1:table:' + which,
    async () => toF1Standings(which, await getJSONWithRetry(`${jolpicaBase}/current/${path}.json` + query([['limit', 40]]), listAt('MRData', 'StandingsTable', 'StandingsLists'))),
    defaultLifetime,
    undefined,
    isStandings,
  );
}
