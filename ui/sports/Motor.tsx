// The motorsport lists the F1 and MotoGP tabs share: the race calendar with
// the picked race's result, and the standings.
import { useEffect, useRef, useState } from 'preact/hooks';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty, Segmented } from '../kit/primitives';
import { useStore } from '../state/store';
import { fmtSportsDay } from './day';
import { loadF1Races, loadF1Result, loadF1Standings } from './f1';
import { loadMotoRaces, loadMotoResult, loadMotoStandings, type MotoClass } from './motogp';
import { defaultRace, type Race, type RaceResult, type ResultRow } from './races';
import { RiderPhoto, useMotoPhotosAhead } from './RiderPhoto';
import { SportsStatus } from './Status';
import { useSportsData } from './useSportsData';
import { sportsViewState } from './viewState';

export type MotorKind = 'f1' | 'motogp';

interface Winner {
  winner?: string;
  cancelled: boolean;
}

/** Fetches the winners of finished MotoGP races ahead, two at a time, until the list changes. */
function useMotoWinners(kind: MotorKind, races: readonly Race[] | undefined, cls: MotoClass): Record<string, Winner> {
  const [winners, setWinners] = useState<Record<string, Winner>>({});
  useEffect(() => {
    setWinners({});
    if (kind !== 'motogp' || !races) return;
    const done = races.filter((r) => r.status === 'done');
    let next = 0;
    let stopped = false;
    const worker = async () => {
      while (!stopped && next < done.length) {
        const race = done[next++];
        if (!race) break;
        try {
          const res = await loadMotoResult(race.id, cls);
          if (stopped) return;
          const w: Winner = { cancelled: res.cancelled };
          if (res.race[0]) w.winner = res.race[0].name;
          setWinners((m) => ({ ...m, [race.id]: w }));
        } catch {
          // A race whose result fails keeps its plain "finished" chip.
        }
      }
    };
    void worker();
    void worker();
    return () => {
      stopped = true;
    };
  }, [kind, races, cls]);
  return winners;
}

function Marker({ race, won }: { race: Race; won: Winner | undefined }) {
  if (race.status === 'done') {
    if (won?.cancelled && !won.winner) return <span class="chip">{localize('Dibatalkan')}</span>;
    const name = won?.winner ?? race.winner;
    if (name) return <span class="sp-winner">{name}</span>;
    return <span class="chip">{localize('Selesai')}</span>;
  }
  if (race.status === 'live') return <span class="chip gold">Live</span>;
  if (race.status === 'next') return <span class="chip gold">{localize('Berikutnya')}</span>;
  return null;
}

export function RaceList({ kind, cls }: { kind: MotorKind; cls: MotoClass }) {
  const { data, err, loading, reload } = useSportsData(kind + ':races', () =>
    kind === 'f1'
      ? loadF1Races()
      : loadMotoRaces().then((m) => ({ season: String(m.year), races: m.races })),
  );
  const picked = useStore(sportsViewState, (s) => s.sel[kind]);
  const winners = useMotoWinners(kind, data?.races, cls);
  const listRef = useRef<HTMLDivElement>(null);
  const races = data?.races ?? [];
  const shown = races.find((r) => r.id === picked) ?? defaultRace(races);

  useEffect(() => {
    const el = listRef.current?.querySelector('.sp-race.on');
    if (el && 'scrollIntoView' in el) el.scrollIntoView({ block: 'nearest' });
  }, [shown?.id, data]);

  if (!data) return <SportsStatus loading={loading} err={err} retry={reload} />;
  if (!shown) return <Empty icon="trophy">{localize('Hasil belum tersedia.')}</Empty>;
  return (
    <div class="sp-races">
      <div class="sp-scroll sp-race-list" ref={listRef}>
        {races.map((r) => (
          <button
            type="button"
            key={r.id}
            class={['sp-race', r === shown && 'on', r.status === 'upcoming' && 'later'].filter(Boolean).join(' ')}
            onClick={() => sportsViewState.set((s) => ({ sel: { ...s.sel, [kind]: r.id } }))}
          >
            <span class="round">{r.round}</span>
            <span class="what">
              <b dir="auto">{r.name}</b>
              <small>{fmtSportsDay(r.ts)}</small>
            </span>
            <Marker race={r} won={Object.hasOwn(winners, r.id) ? winners[r.id] : undefined} />
          </button>
        ))}
      </div>
      <RaceDetail key={`${kind}:${cls}:${shown.id}`} kind={kind} race={shown} season={data.season} cls={cls} />
    </div>
  );
}

export function RaceDetail({ kind, race, season, cls }: { kind: MotorKind; race: Race; season: string; cls: MotoClass }) {
  const finished = race.status === 'done';
  const { data, err, loading, reload } = useSportsData<RaceResult | null>(
    `${kind}:result:${cls}:${race.id}`,
    () =>
      !finished
        ? Promise.resolve(null)
        : kind === 'f1'
          ? loadF1Result(season, race.id)
          : loadMotoResult(race.id, cls),
  );
  useMotoPhotosAhead(kind === 'motogp' && finished);
  const [part, setPart] = useState<'race' | 'sprint' | null>(null);
  let body;
  if (!finished) {
    body = (
      <p class="note">
        {race.status === 'live'
          ? localize('Sedang berlangsung.')
          : localize('Belum dimulai. Hasil akan muncul setelah balapan selesai.')}
      </p>
    );
  } else if (!data) {
    body = <SportsStatus loading={loading} err={err} retry={reload} />;
  } else {
    const shownPart = data.hasSprint
      ? (part ?? (data.race.length === 0 && data.sprint.length > 0 ? 'sprint' : 'race'))
      : 'race';
    const rows = shownPart === 'sprint' ? data.sprint : data.race;
    body = (
      <>
        {data.cancelled && (
          <p class="note">
            {data.hasSprint
              ? localize('Balapan hari Minggu dibatalkan; hanya sprint yang berlangsung.')
              : localize('Balapan dibatalkan.')}
          </p>
        )}
        {data.hasSprint && (
          <Segmented<'race' | 'sprint'>
            value={shownPart}
            options={[
              { value: 'race', label: localize('Race utama') },
              { value: 'sprint', label: 'Sprint' },
            ]}
            onChange={setPart}
          />
        )}
        {rows.length > 0 ? (
          <ResultList rows={rows} />
        ) : (
          !(data.cancelled && shownPart === 'race') && <p class="note">{localize('Hasil belum tersedia.')}</p>
        )}
      </>
    );
  }
  return (
    <div class="sp-detail">
      <h3 dir="auto">{race.name}</h3>
      <p class="sp-where">
        {race.circuit}
        {race.circuit && race.place && ' · '}
        {race.place}
      </p>
      <p class="sp-when">
        <Icon name="calendar" size={13} />
        {fmtSportsDay(race.ts, race.timed)}
      </p>
      {body}
    </div>
  );
}

export function ResultList({ rows }: { rows: readonly ResultRow[] }) {
  return (
    <div class="sp-results">
      {rows.map((r, i) => (
        <div key={i} class="sp-result">
          <span class={r.pos === '1' ? 'pos first' : 'pos'}>{r.pos}</span>
          <span class="who">
            <RiderPhoto rid={r.rid} />
            <span class="names">
              <b dir="auto">{r.name}</b>
              <small dir="auto">{r.team}</small>
            </span>
          </span>
          <span class="time">{r.time}</span>
          <span class="pts">{r.pts ?? ''}</span>
        </div>
      ))}
    </div>
  );
}

export function SeriesStandings({ kind, cls }: { kind: MotorKind; cls: MotoClass }) {
  const f1Table = useStore(sportsViewState, (s) => s.f1Table);
  const table = kind === 'f1' ? f1Table : 'drivers';
  const { data, err, loading, reload } = useSportsData(`${kind}:table:${table}:${cls}`, () =>
    kind === 'f1' ? loadF1Standings(table) : loadMotoStandings(cls),
  );
  useMotoPhotosAhead(kind === 'motogp');
  return (
    <div class="sp-scroll">
      {kind === 'f1' && (
        <div class="sp-which">
          <Segmented<'drivers' | 'teams'>
            value={f1Table}
            options={[
              { value: 'drivers', label: localize('Pembalap') },
              { value: 'teams', label: localize('Tim') },
            ]}
            onChange={(v) => sportsViewState.set({ f1Table: v })}
          />
        </div>
      )}
      {!data ? (
        <SportsStatus loading={loading} err={err} retry={reload} />
      ) : (
        <div class="sp-table motor">
          <div class="sp-head">
            <span>#</span>
            <span class="club">{table === 'teams' ? localize('Tim') : localize('Pembalap')}</span>
            <span>{localize('Menang')}</span>
            <span>{localize('Poin')}</span>
          </div>
          {data.map((r, i) => (
            <div key={i} class="sp-row">
              <span class="rank">{r.pos}</span>
              <span class="club">
                <RiderPhoto rid={r.rid} />
                <span class="names">
                  <b dir="auto">{r.name}</b>
                  {r.team && <small dir="auto">{r.team}</small>}
                </span>
              </span>
              <span>{r.wins ?? '–'}</span>
              <span class="pts">{r.pts}</span>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
