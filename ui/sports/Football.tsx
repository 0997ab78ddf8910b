// The football lists: recent matches by day and the league table.
import { useState } from 'preact/hooks';
import { localize } from '../i18n/language';
import { Empty } from '../kit/primitives';
import { groupByDay } from './day';
import { loadLeagueTable, loadRecentMatches, type MatchSide } from './football';
import { SportsStatus } from './Status';
import { useSportsData } from './useSportsData';

export function TeamLogo({ src }: { src?: string | undefined }) {
  const [broken, setBroken] = useState(false);
  if (!src || broken) return <span class="team-logo none" />;
  return (
    <img class="team-logo" src={src} alt="" loading="lazy" referrerpolicy="no-referrer" onError={() => setBroken(true)} />
  );
}

const sideName = (s: MatchSide) => <span class={s.winner ? 'name win' : 'name'} dir="auto">
    {s.name}
  </span>;

export function RecentMatches({ slug }: { slug: string }) {
  const { data, err, loading, reload } = useSportsData('fb:recent:' + slug, () => loadRecentMatches(slug));
  if (!data) return <SportsStatus loading={loading} err={err} retry={reload} />;
  if (data.length === 0) return <Empty icon="trophy">{localize('Belum ada pertandingan.')}</Empty>;
  return (
    <div class="sp-scroll sp-matches">
      {groupByDay(data).map((g, i) => (
        <section key={i}>
          <h4 class="sp-day">{g.day}</h4>
          {g.items.map((m) => (
            <div key={m.id} class={m.state === 'in' ? 'sp-match live' : 'sp-match'}>
              <span class="st">
                {m.state === 'in' && <i class="dot" />}
                {m.status}
              </span>
              <span class="sp-side sp-home">
                {sideName(m.home)}
                <TeamLogo src={m.home.logo} />
              </span>
              <span class="score">
                {m.home.score} – {m.away.score}
              </span>
              <span class="sp-side">
                <TeamLogo src={m.away.logo} />
                {sideName(m.away)}
              </span>
            </div>
          ))}
        </section>
      ))}
    </div>
  );
}

export const fmtGd = (gd: number) => (gd > 0 ? `+${gd}` : String(gd));

export function LeagueStandings({ slug }: { slug: string }) {
  const { data, err, loading, reload } = useSportsData('fb:table:' + slug, () => loadLeagueTable(slug));
  if (!data) return <SportsStatus loading={loading} err={err} retry={reload} />;
  return (
    <div class="sp-scroll">
      <div class="sp-table fb">
        <div class="sp-head">
          <span>#</span>
          <span class="club">{data.season}</span>
          <span>{localize('Main')}</span>
          <span>{localize('Mn')}</span>
          <span>{localize('Seri')}</span>
          <span>{localize('Kl')}</span>
          <span>{localize('SG')}</span>
          <span>{localize('Poin')}</span>
        </div>
        {data.rows.map((r) => (
          <div key={r.team + r.rank} class="sp-row">
            <span class={r.zone ? 'rank zoned' : 'rank'} style={r.zone ? { '--zone': r.zone.color } : undefined}>
              {r.rank}
            </span>
            <span class="club">
              <TeamLogo src={r.logo} />
              <span class="name" dir="auto">
                {r.team}
              </span>
            </span>
            <span>{r.p}</span>
            <span>{r.w}</span>
            <span>{r.d}</span>
            <span>{r.l}</span>
            <span>{fmtGd(r.gd)}</span>
            <span class="pts">{r.pts}</span>
          </div>
        ))}
      </div>
      {data.legend.length > 0 && (
        <div class="sp-legend">
          {data.legend.map((z) => (
            <span key={z.text}>
              <i style={{ background: z.color }} />
              {z.text}
            </span>
          ))}
        </div>
      )}
    </div>
  );
}
