// The sports view: one tab per competition, its two lists, and a line naming
// the source, the load time and whether older data stands in.
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { fmtClock } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Segmented } from '../kit/primitives';
import { after, repeat } from '../kit/timers';
import { motoGpSite } from '../state/sources';
import { useStore } from '../state/store';
import { sportsLeagues } from './football';
import { LeagueStandings, RecentMatches } from './Football';
import { anyStale, cacheLoadTime, clearSportsCache } from './load';
import { RaceList, SeriesStandings } from './Motor';
import { motoClasses, type MotoClass } from './motogp';
import { sportsViewState } from './viewState';
import './sports.css';

export const sportsTabs: readonly { id: string; label: string; slug?: string }[] = [
  { id: 'motogp', label: 'MotoGP' },
  { id: 'f1', label: 'F1' },
  ...sportsLeagues,
];

/** The cache keys whose load time the line shows for a tab. */
export function freshnessKeys(tab: string, cls: MotoClass): string[] {
  if (tab === 'f1') return ['f1:races', 'f1:table:drivers'];
  if (tab === 'motogp') return ['mgp:races', 'mgp:table:' + cls];
  // The table alone: a recent-matches answer newer than a saved table must not date that table.
  const slug = sportsLeagues.find((l) => l.id === tab)?.slug ?? '';
  return ['fb:table:' + slug];
}

function sourceLabel(tab: string): string {
  if (tab === 'motogp') return motoGpSite;
  return localize('Sumber: {s}', { s: tab === 'f1' ? 'Jolpica (Ergast)' : 'ESPN' });
}

/** Runs `read` every `ms`, first after `ms`, restarted when `deps` change. */
function usePoll<T>(ms: number, initial: T, read: () => T, deps: unknown[]): T {
  const [value, setValue] = useState(initial);
  useEffect(() => {
    setValue(initial);
    return repeat(ms, () => setValue(read()));
  }, deps);
  return value;
}

function Arrow(p: { side: 'l' | 'r'; disabled: boolean; label: string; onClick: () => void }) {
  return (
    <button type="button" class="icon-btn sp-arrow" disabled={p.disabled} aria-label={p.label} title={p.label} onClick={p.onClick}>
      <Icon name={`chev-${p.side}`} size={14} />
    </button>
  );
}

function TabRow({ tab }: { tab: string }) {
  const row = useRef<HTMLDivElement>(null);
  const [ends, setEnds] = useState({ left: true, right: true });
  const check = () => {
    const el = row.current;
    if (!el) return;
    setEnds({ left: el.scrollLeft <= 4, right: el.scrollLeft + el.clientWidth >= el.scrollWidth - 4 });
  };
  // Judged at once, not only once the first tab change has settled.
  useLayoutEffect(check, []);
  useEffect(() => {
    return after(350, () => {
      const el = row.current;
      const chip = el?.querySelector<HTMLElement>('.sp-tab.on');
      if (el && chip) {
        const c = chip.getBoundingClientRect();
        const r = el.getBoundingClientRect();
        const left = el.scrollLeft + c.left - r.left - (el.clientWidth - c.width) / 2;
        el.scrollTo({ left, behavior: 'smooth' });
      }
      check();
    });
  }, [tab]);
  const by = (dx: number) => row.current?.scrollBy({ left: dx, behavior: 'smooth' });
  return (
    <div class="sp-tabs">
      <Arrow side="l" disabled={ends.left} label={localize('Geser ke kiri')} onClick={() => by(-220)} />
      <div
        class="sp-tab-row"
        ref={row}
        onScroll={check}
        onWheel={(e) => {
          if (!row.current || e.deltaY === 0) return;
          row.current.scrollLeft += e.deltaY;
          e.preventDefault();
        }}
      >
        {sportsTabs.map((t) => (
          <button
            type="button"
            key={t.id}
            class={t.id === tab ? 'chip-b sp-tab on' : 'chip-b sp-tab'}
            onClick={() => sportsViewState.set({ tab: t.id })}
          >
            {localize(t.label)}
          </button>
        ))}
      </div>
      <Arrow side="r" disabled={ends.right} label={localize('Geser ke kanan')} onClick={() => by(220)} />
    </div>
  );
}

export function SportsView() {
  const { tab, sub, mgpClass } = useStore(sportsViewState, (s) => s);
  const [reloads, setReloads] = useState(0);
  const league = sportsLeagues.find((l) => l.id === tab);
  const motor = tab === 'f1' || tab === 'motogp' ? tab : null;
  const loadedAt = usePoll(
    2000,
    0,
    () => Math.max(0, ...freshnessKeys(tab, mgpClass).map(cacheLoadTime)),
    [tab, mgpClass, reloads],
  );
  const stale = usePoll(1500, false, anyStale, [tab, mgpClass, reloads]);

  let line = sourceLabel(tab);
  if (loadedAt > 0) line += ' · ' + localize('diperbarui {t}', { t: fmtClock(loadedAt) });
  if (stale) line += ' · ' + localize('data tersimpan');

  const bodyKey = `${tab}:${sub}:${reloads}:${motor === 'motogp' ? mgpClass : ''}`;
  let body = null;
  if (league) body = sub === 'a' ? <RecentMatches slug={league.slug} /> : <LeagueStandings slug={league.slug} />;
  else if (motor)
    body = sub === 'a' ? <RaceList kind={motor} cls={mgpClass} /> : <SeriesStandings kind={motor} cls={mgpClass} />;

  return (
    <div class="sports">
      <TabRow tab={tab} />
      <div class="sp-sub">
        <Segmented<'a' | 'b'>
          value={sub}
          options={[
            { value: 'a', label: league ? localize('Pertandingan terakhir') : localize('Seri balapan') },
            { value: 'b', label: localize('Klasemen') },
          ]}
          onChange={(v) => sportsViewState.set({ sub: v })}
        />
        {motor === 'motogp' && (
          <Segmented<MotoClass>
            value={mgpClass}
            options={motoClasses.map((c) => ({ value: c.id, label: c.label }))}
            onChange={(v) => sportsViewState.set({ mgpClass: v })}
          />
        )}
        <span class="sp-line small dim">{line}</span>
        <button
          type="button"
          class="icon-btn"
          title={localize('Muat ulang')}
          aria-label={localize('Muat ulang')}
          onClick={() => {
            clearSportsCache();
            setReloads((n) => n + 1);
          }}
        >
          <Icon name="refresh" size={14} />
        </button>
      </div>
      <div class="sp-body" key={bodyKey}>
        {body}
      </div>
    </div>
  );
}
