// What each sports answer looks like once its loader has read it. A value
// kept in storage is checked against these before it is served: one written
// by another build or by hand, or cut short, counts as absent rather than
// reaching a view that expects this shape.
import type { LeagueTable, Match } from './football';
import type { MotoIds } from './motogp';
import type { Race, RaceResult, ResultRow, StandingRow } from './races';

export type Shape<T> = (v: unknown) => v is T;

const isObj = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const str: Shape<string> = (v): v is string => typeof v === 'string';
const num: Shape<number> = (v): v is number => typeof v === 'number' && Number.isFinite(v);
const bool: Shape<boolean> = (v): v is boolean => typeof v === 'boolean';
const opt =
  <T,>(shape: Shape<T>): Shape<T | undefined> =>
  (v): v is T | undefined =>
    v === undefined || shape(v);
const oneOf =
  <T extends string>(...values: T[]): Shape<T> =>
  (v): v is T =>
    values.includes(v as T);
const listOf =
  <T,>(shape: Shape<T>): Shape<T[]> =>
  (v): v is T[] =>
    Array.isArray(v) && v.every(shape);
const record =
  <T,>(fields: { [K in keyof T]-?: Shape<T[K]> }): Shape<T> =>
  (v): v is T =>
    isObj(v) && (Object.keys(fields) as (keyof T & string)[]).every((k) => fields[k](v[k]));

const zone = record({ color: str, text: str });
const side = record({ name: str, abbr: str, logo: opt(str), score: num, winner: bool });

export const isLeagueTable: Shape<LeagueTable> = record<LeagueTable>({
  season: str,
  rows: listOf(
    record({
      rank: num,
      team: str,
      abbr: str,
      logo: opt(str),
      p: num,
      w: num,
      d: num,
      l: num,
      gf: num,
      ga: num,
      gd: num,
      pts: num,
      zone: opt(zone),
    }),
  ),
  legend: listOf(zone),
});

export const isMatchList: Shape<Match[]> = listOf(
  record<Match>({ id: str, ts: num, state: oneOf('pre', 'in', 'post'), status: str, home: side, away: side }),
);

const race = record<Race>({
  id: str,
  round: num,
  name: str,
  circuit: str,
  place: str,
  ts: num,
  status: oneOf('done', 'live', 'next', 'upcoming'),
  timed: bool,
  winner: opt(str),
  winnerTeam: opt(str),
});

const resultRows = listOf(
  record<ResultRow>({ pos: str, no: opt(str), rid: opt(str), name: str, team: str, time: str, pts: opt(num) }),
);

export const isRaceResult: Shape<RaceResult> = record<RaceResult>({
  race: resultRows,
  sprint: resultRows,
  hasSprint: bool,
  cancelled: bool,
  complete: bool,
});

export const isStandings: Shape<StandingRow[]> = listOf(
  record<StandingRow>({ pos: num, rid: opt(str), name: str, team: str, pts: num, wins: opt(num), no: opt(str) }),
);

export const isF1Races = record<{ season: string; races: Race[] }>({ season: str, races: listOf(race) });
export const isMotoRaces = record<{ year: number; races: Race[] }>({ year: num, races: listOf(race) });
export const isMotoIds: Shape<MotoIds> = record<MotoIds>({
  season: str,
  year: num,
  cats: record({ motogp: str, moto2: str, moto3: str }),
});

/** A photo is only ever asked for at an https address. */
export const isHttpsAddress: Shape<string> = (v): v is string => typeof v === 'string' && v.startsWith('https://');
export const isPhotoAddress: Shape<string | null> = (v): v is string | null => v === null || isHttpsAddress(v);
export const isPhotoMap: Shape<Record<string, string>> = (v): v is Record<string, string> =>
  isObj(v) && Object.values(v).every(isHttpsAddress);
