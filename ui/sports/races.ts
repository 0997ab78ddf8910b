// The records the Formula 1 and MotoGP views share.

export type RaceStatus = 'done' | 'live' | 'next' | 'upcoming';

export interface Race {
  id: string;
  round: number;
  name: string;
  circuit: string;
  place: string;
  ts: number;
  status: RaceStatus;
  timed: boolean;
  winner?: string;
  winnerTeam?: string;
}

export interface ResultRow {
  pos: string;
  no?: string;
  rid?: string;
  name: string;
  team: string;
  time: string;
  pts?: number;
}

export interface RaceResult {
  race: ResultRow[];
  sprint: ResultRow[];
  hasSprint: boolean;
  cancelled: boolean;
  complete: boolean;
}

export interface StandingRow {
  pos: number;
  rid?: string;
  name: string;
  team: string;
  pts: number;
  wins?: number;
  no?: string;
}

/** The race shown until the user picks one: the latest finished or running one, else the first. */
export function defaultRace(races: readonly Race[]): Race | undefined {
  for (let i = races.length - 1; i >= 0; i--) {
    const r = races[i];
    if (r && (r.status === 'done' || r.status === 'live')) return r;
  }
  return races[0];
}

/** The non-empty texts joined by ", ". */
export function joinPlace(...parts: string[]): string {
  return parts.filter((p) => p !== '').join(', ');
}
