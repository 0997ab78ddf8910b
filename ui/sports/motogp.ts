// MotoGP from its results service: the season and class ids, the events,
// each event's race and sprint classification, and the riders' standings.
import { cached, defaultLifetime, getJSONWithRetry, staleSportsKeys, type ShowSaved } from './load';
import { motoGpBase, query } from './hosts';
import { joinPlace, type Race, type RaceResult, type RaceStatus, type ResultRow, type StandingRow } from './races';
import { list, listAt, num, obj, optNum, optText, text } from './read';
import { isMotoIds, isMotoRaces, isRaceResult, isStandings } from './shapes';

export type MotoClass = 'motogp' | 'moto2' | 'moto3';

export const motoClasses: readonly { id: MotoClass; label: string }[] = [
  { id: 'motogp', label: 'MotoGP' },
  { id: 'moto2', label: 'Moto2' },
  { id: 'moto3', label: 'Moto3' },
];

export interface MotoIds {
  season: string;
  year: number;
  cats: Record<MotoClass, string>;
}

const results = `${motoGpBase}/results`;

const normal = (name: string) => name.replace(/[^A-Za-z0-9]/g, '').toLowerCase();

/** The season (the current one, else the first) and each class's category id. */
export function toMotoIds(seasons: unknown, categories: unknown): MotoIds {
  const cats = list(categories).map(obj);
  const find = (cls: string) =>
    cats.find((c) => normal(text(c.name)) === cls) ?? cats.find((c) => normal(text(c.name)).startsWith(cls));
  const motogp = text((find('motogp') ?? cats[0])?.id);
  const other = (cls: string) => {
    const c = find(cls);
    return c ? text(c.id) : motogp;
  };
  const season = obj(seasonOf(seasons));
  return { season: text(season.id), year: num(season.year), cats: { motogp, moto2: other('moto2'), moto3: other('moto3') } };
}

function seasonOf(seasons: unknown): unknown {
  const all = list(seasons).map(obj);
  return all.find((s) => s.current === true) ?? all[0];
}

export function loadMotoIds(): Promise<MotoIds> {
  return cached(
    'mgp:ids',
    async () => {
      const seasons = await getJSONWithRetry(`${results}/seasons`);
      const season = seasonOf(seasons);
      // Ids without a season would be cached for hours and stored: an empty
      // answer is a failure, so older ids keep serving.
      if (season === undefined) throw new Error('tidak ada data');
      const categories = await getJSONWithRetry(
        `${results}/categories` + query([['seasonUuid', text(obj(season).id)]]),
      );
      if (list(categories).length === 0) throw new Error('tidak ada data');
      return toMotoIds(seasons, categories);
    },
    21_600_000,
    undefined,
    isMotoIds,
  );
}

/**
 * The ids a load goes on with. When they are older data standing in for a
 * failed first step, the rest of that load's chain may take as long again:
 * its own saved answer is shown meanwhile.
 */
function goOnWith(ids: MotoIds, showSaved: ShowSaved): MotoIds {
  if (staleSportsKeys().includes('mgp:ids')) showSaved();
  return ids;
}

const smallWords = /(?<![\p{L}\p{N}])(?:Of|De|La|Di|The)(?![\p{L}\p{N}])/gu;

export function titleCase(s: string): string {
  return s
    .toLowerCase()
    .replace(/[\p{L}\p{N}]+/gu, (w) => w.charAt(0).toUpperCase() + w.slice(1))
    .replace(smallWords, (w) => w.toLowerCase());
}

export function toMotoRaces(events: unknown): Race[] {
  const kept = list(events)
    .map(obj)
    .filter((e) => e.test !== true)
    .sort((a, b) => {
      const x = text(a.date_start);
      const y = text(b.date_start);
      return x < y ? -1 : x > y ? 1 : 0;
    });
  let nextGiven = false;
  return kept.map((e, i): Race => {
    const raw = text(e.status);
    let status: RaceStatus;
    if (raw === 'FINISHED') status = 'done';
    else if (raw === 'IN-PROGRESS' || raw === 'LIVE') status = 'live';
    else if (!nextGiven) {
      status = 'next';
      nextGiven = true;
    } else status = 'upcoming';
    const circuit = obj(e.circuit);
    return {
      id: text(e.id),
      round: i + 1,
      name: titleCase(text(e.name)),
      circuit: text(circuit.name),
      place: joinPlace(text(circuit.place), text(obj(e.country).name)),
      ts: Date.parse(`${text(e.date_end)}T14:00:00Z`),
      status,
      timed: false,
    };
  });
}

export function loadMotoRaces(): Promise<{ year: number; races: Race[] }> {
  return cached(
    'mgp:races',
    async (showSaved) => {
      const ids = goOnWith(await loadMotoIds(), showSaved);
      const events = await getJSONWithRetry(`${results}/events` + query([['seasonUuid', ids.season]]), listAt());
      return { year: ids.year, races: toMotoRaces(events) };
    },
    defaultLifetime,
    undefined,
    isMotoRaces,
  );
}

export function toMotoRows(answer: unknown): ResultRow[] {
  return list(obj(answer).classification)
    .map(obj)
    .filter((c) => num(c.position) !== 0)
    .slice(0, 10)
    .map((c): ResultRow => {
      const rider = obj(c.rider);
      const gap = text(obj(c.gap).first);
      const row: ResultRow = {
        pos: text(c.position),
        name: text(rider.full_name),
        team: text(obj(c.team).name) || text(obj(c.constructor).name),
        time: num(c.position) === 1 ? text(c.time) : gap ? '+' + gap : '',
      };
      const no = optText(rider.number);
      if (no !== undefined) row.no = no;
      const rid = optText(rider.riders_api_uuid);
      if (rid !== undefined) row.rid = rid;
      const pts = optNum(c.points);
      if (pts !== undefined) row.pts = pts;
      return row;
    });
}

const classification = (sessionId: string) =>
  getJSONWithRetry(
    `${results}/session/${encodeURIComponent(sessionId)}/classification` + query([['test', 'false']]),
    listAt('classification'),
  );

export function loadMotoResult(eventId: string, cls: MotoClass = 'motogp'): Promise<RaceResult> {
  return cached(
    `mgp:result:${cls}:${eventId}`,
    async (showSaved) => {
      const ids = goOnWith(await loadMotoIds(), showSaved);
      const sessions = list(
        await getJSONWithRetry(
          `${results}/sessions` +
            query([
              ['eventUuid', eventId],
              ['categoryUuid', ids.cats[cls]],
            ]),
          listAt(),
        ),
      ).map(obj);
      const race = sessions.find((s) => s.type === 'RAC');
      const sprint = sessions.find((s) => s.type === 'SPR');
      const cancelled = race !== undefined && race.status === 'CANCELLED';
      const hasSprint = sprint !== undefined && sprint.status !== 'CANCELLED';
      const [raceRows, sprintRows] = await Promise.all([
        race && !cancelled ? classification(text(race.id)).then(toMotoRows) : Promise.resolve([]),
        hasSprint ? classification(text(sprint.id)).then(toMotoRows, () => null) : Promise.resolve([]),
      ]);
      return { race: raceRows, sprint: sprintRows ?? [], hasSprint, cancelled, complete: sprintRows !== null };
    },
    1_800_000,
    (v) => v.complete && (v.race.length > 0 || v.cancelled),
    isRaceResult,
  );
}

export function toMotoStandings(answer: unknown): StandingRow[] {
  return list(obj(answer).classification)
    .map(obj)
    .map((c, i): StandingRow => {
      const rider = obj(c.rider);
      const row: StandingRow = {
        pos: optNum(c.position) ?? i + 1,
        name: text(rider.full_name),
        team: text(obj(c.team).name),
        pts: num(c.points),
      };
      const rid = optText(rider.riders_api_uuid);
      if (rid !== undefined) row.rid = rid;
      const wins = optNum(c.race_wins);
      if (wins !== undefined) row.wins = wins;
      const no = optText(rider.number);
      if (no !== undefined) row.no = no;
      return row;
    });
}

export function loadMotoStandings(cls: MotoClass = 'motogp'): Promise<StandingRow[]> {
  return cached(
    'mgp:table:' + cls,
    async (showSaved) => {
      const ids = goOnWith(await loadMotoIds(), showSaved);
      return toMotoStandings(
        await getJSONWithRetry(
          `${results}/standings` +
            query([
              ['seasonUuid', ids.season],
              ['categoryUuid', ids.cats[cls]],
            ]),
          listAt('classification'),
        ),
      );
    },
    defaultLifetime,
    undefined,
    isStandings,
  );
}
