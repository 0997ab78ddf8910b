// Football from ESPN: the latest finished and running matches of a league,
// gathered month by month, and its table with the qualification zones.
import { cached, defaultLifetime, getJSONWithRetry } from './load';
import { espnBase, query } from './hosts';
import { list, listAt, num, obj, text } from './read';
import { isLeagueTable, isMatchList } from './shapes';

export interface MatchSide {
  name: string;
  abbr: string;
  logo?: string;
  score: number;
  winner: boolean;
}

export interface Match {
  id: string;
  ts: number;
  state: 'pre' | 'in' | 'post';
  status: string;
  home: MatchSide;
  away: MatchSide;
}

export interface Zone {
  color: string;
  text: string;
}

export interface TableRow {
  rank: number;
  team: string;
  abbr: string;
  logo?: string;
  p: number;
  w: number;
  d: number;
  l: number;
  gf: number;
  ga: number;
  gd: number;
  pts: number;
  zone?: Zone;
}

export interface LeagueTable {
  season: string;
  rows: TableRow[];
  legend: Zone[];
}

export interface League {
  id: string;
  slug: string;
  label: string;
}

/** The football tabs, in display order; labels are Indonesian, translated when shown. */
export const sportsLeagues: readonly League[] = [
  { id: 'ucl', slug: 'uefa.champions', label: 'Liga Champions Eropa' },
  { id: 'epl', slug: 'eng.1', label: 'Liga Inggris' },
  { id: 'laliga', slug: 'esp.1', label: 'Liga Spanyol' },
  { id: 'seriea', slug: 'ita.1', label: 'Liga Italia' },
  { id: 'bundesliga', slug: 'ger.1', label: 'Liga Jerman' },
  { id: 'eredivisie', slug: 'ned.1', label: 'Liga Belanda' },
  { id: 'ligue1', slug: 'fra.1', label: 'Liga Perancis' },
  { id: 'liga1', slug: 'idn.1', label: 'Liga Indonesia' },
];

const abbrOf = (abbr: string, name: string) => abbr || name.slice(0, 3).toUpperCase();

/** "#" and the colour without any leading "#" of its own. */
export function zoneColor(raw: string): string {
  return '#' + raw.replace(/^#+/, '');
}

export function toLeagueTable(answer: unknown): LeagueTable {
  const group = obj(list(obj(answer).children)[0]);
  const entries = list(obj(group.standings).entries);
  const rows = entries.map((e, i): TableRow => {
    const entry = obj(e);
    const stats = list(entry.stats).map(obj);
    const stat = (name: string) => num(stats.find((s) => s.name === name)?.value);
    const team = obj(entry.team);
    const note = obj(entry.note);
    const name = text(team.displayName);
    const color = text(note.color);
    const description = text(note.description);
    const logo = text(obj(list(team.logos)[0]).href);
    const row: TableRow = {
      rank: stat('rank') || i + 1,
      team: name,
      abbr: abbrOf(text(team.abbreviation), name),
      p: stat('gamesPlayed'),
      w: stat('wins'),
      d: stat('ties'),
      l: stat('losses'),
      gf: stat('pointsFor'),
      ga: stat('pointsAgainst'),
      gd: stat('pointDifferential'),
      pts: stat('points'),
    };
    if (logo) row.logo = logo;
    if (color && description) row.zone = { color: zoneColor(color), text: description };
    return row;
  });
  rows.sort((a, b) => a.rank - b.rank);
  const legend: Zone[] = [];
  for (const r of rows) if (r.zone && !legend.some((z) => z.text === r.zone?.text)) legend.push(r.zone);
  return { season: text(group.name), rows, legend };
}

export function loadLeagueTable(slug: string): Promise<LeagueTable> {
  return cached(
    'fb:table:' + slug,
    async () => toLeagueTable(await getJSONWithRetry(`${espnBase}/v2/sports/soccer/${encodeURIComponent(slug)}/standings`, listAt('children'))),
    defaultLifetime,
    undefined,
    isLeagueTable,
  );
}

function eventState(e: unknown): string {
  return text(obj(obj(obj(e).status).type).state);
}

function toSide(c: Record<string, unknown>): MatchSide {
  const team = obj(c.team);
  const name = text(team.displayName);
  const side: MatchSide = {
    name,
    abbr: abbrOf(text(team.abbreviation), name),
    score: num(c.score),
    winner: c.winner === true,
  };
  const logo = text(team.logo);
  if (logo) side.logo = logo;
  return side;
}

export function toMatch(event: unknown): Match | null {
  const e = obj(event);
  const competitors = list(obj(list(e.competitions)[0]).competitors).map(obj);
  const home = competitors.find((c) => c.homeAway === 'home');
  const away = competitors.find((c) => c.homeAway === 'away');
  if (!home || !away) return null;
  const state = eventState(e);
  const type = obj(obj(e.status).type);
  return {
    id: text(e.id),
    ts: Date.parse(text(e.date)),
    state: state === 'post' || state === 'in' ? state : 'pre',
    status: text(type.shortDetail) || text(type.detail),
    home: toSide(home),
    away: toSide(away),
  };
}

/** YYYYMM of this month and of the one before, in the local calendar. */
export function monthKeys(now: number): [string, string] {
  const d = new Date(now);
  const key = (y: number, m: number) => `${y}${String(m + 1).padStart(2, '0')}`;
  const y = d.getFullYear();
  const m = d.getMonth();
  return [key(y, m), m === 0 ? key(y - 1, 11) : key(y, m - 1)];
}

/** Newest first; a match without a readable time counts as the oldest. */
export function byNewest(a: { ts: number }, b: { ts: number }): number {
  const ta = Number.isFinite(a.ts) ? a.ts : -Infinity;
  const tb = Number.isFinite(b.ts) ? b.ts : -Infinity;
  return ta === tb ? 0 : tb > ta ? 1 : -1;
}

export async function gatherRecentMatches(slug: string, now: number): Promise<Match[]> {
  const board = (dates: string) =>
    getJSONWithRetry(
      `${espnBase}/site/v2/sports/soccer/${encodeURIComponent(slug)}/scoreboard` +
        query([
          ['dates', dates],
          ['limit', 400],
        ]),
      listAt('events'),
    );
  const events = new Map<string, unknown>();
  const merge = (answer: unknown) => {
    for (const e of list(obj(answer).events)) events.set(text(obj(e).id), e);
  };
  const finished = () => [...events.values()].filter((e) => eventState(e) !== 'pre').length;

  const months = await Promise.allSettled(monthKeys(now).map(board));
  for (const m of months) if (m.status === 'fulfilled') merge(m.value);
  if (finished() < 12) {
    const year = new Date(now).getFullYear();
    for (const y of [year, year - 1]) {
      try {
        merge(await board(String(y)));
      } catch {
        // A missing year only means fewer matches.
      }
      if (finished() >= 30) break;
    }
  }
  if (events.size === 0 && months.every((m) => m.status === 'rejected')) throw new Error('tidak ada data');
  return [...events.values()]
    .filter((e) => eventState(e) !== 'pre')
    .map(toMatch)
    .filter((m): m is Match => m !== null)
    .sort(byNewest)
    .slice(0, 40);
}

export function loadRecentMatches(slug: string): Promise<Match[]> {
  return cached('fb:recent:' + slug, () => gatherRecentMatches(slug, Date.now()), defaultLifetime, undefined, isMatchList);
}
