// The open island: the rail of views, the top bar and the current view.
import { localeTag, localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { lazy, Lazy } from '../kit/lazy';
import { useWeather, weatherAt } from '../state/live';
import type { ViewId } from '../state/records';
import { findFeature } from '../state/registry';
import { uiStore, useSettings, useUi } from '../state/stores';
import { useNow } from '../i18n/time';
import { temperatureText, weatherInfo } from '../kit/weatherInfo';
import { railViews, viewTitle } from './views';

const dateFormats = new Map<string, Intl.DateTimeFormat>();

function longDate(now: number): string {
  const tag = localeTag();
  let f = dateFormats.get(tag);
  if (!f) {
    f = new Intl.DateTimeFormat(tag, { weekday: 'long', day: 'numeric', month: 'long' });
    dateFormats.set(tag, f);
  }
  return f.format(now);
}

/** Shown by every view whose feature has not landed in this build. */
export function NotYetView() {
  return <Empty icon="tools">{localize('Belum tersedia di versi ini.')}</Empty>;
}

const settingsView = lazy(() => import('../settings/SettingsView').then((m) => m.SettingsView));

function CurrentView({ view }: { view: ViewId }) {
  if (view === 'settings') return <Lazy load={settingsView} name="view settings" />;
  const feature = findFeature(view);
  if (feature?.view) return <Lazy load={feature.view} name={`view ${view}`} />;
  // A feature that is a view (on the rail or titled) but has none built yet holds its place.
  return feature?.rail || feature?.title ? <NotYetView /> : null;
}

export function OpenPanel() {
  const view = useUi((s) => s.view);
  return (
    <div class="open">
      <Rail view={view} />
      <div class="content">
        <TopBar view={view} />
        <div class="view" key={view}>
          <CurrentView view={view} />
        </div>
      </div>
    </div>
  );
}

function Rail({ view }: { view: ViewId }) {
  const entries = railViews();
  // The buttons take their size from how many share the panel's height (island.css).
  return (
    <nav class="rail" style={{ '--rail-n': String(entries.length) }}>
      {entries.map((v) => {
        const label = v.label();
        return (
          <button
            type="button"
            key={v.id}
            class={v.id === view ? 'on' : undefined}
            title={label}
            aria-label={label}
            aria-current={v.id === view ? 'page' : undefined}
            onClick={() => uiStore.set({ view: v.id })}
          >
            <Icon name={v.icon} size={18} />
          </button>
        );
      })}
    </nav>
  );
}

function TopBar({ view }: { view: ViewId }) {
  const now = useNow(30_000);
  const pinned = useUi((s) => s.pinned);
  const city = useSettings((s) => s.city);
  const weather = useWeather((s) => weatherAt(s, city));
  const settingsLabel = localize('Pengaturan');
  const pinLabel = pinned ? localize('Lepas sematan') : localize('Sematkan terbuka');
  const closeLabel = localize('Tutup (Esc)');
  return (
    <header class="topbar">
      <div>
        <h2>{viewTitle(view)}</h2>
        <div class="sub">{longDate(now)}</div>
      </div>
      <div class="top-r">
        {weather && (
          <span class="chip" title={localize('Cuaca saat ini')}>
            <Icon name={weatherInfo(weather.code, weather.isDay).icon} size={13} />
            {temperatureText(weather.temp)}
          </span>
        )}
        <button
          type="button"
          class={view === 'settings' ? 'icon-btn on' : 'icon-btn'}
          title={settingsLabel}
          aria-label={settingsLabel}
          onClick={() => uiStore.set({ view: 'settings' })}
        >
          <Icon name="settings" size={15} />
        </button>
        <button
          type="button"
          class={pinned ? 'icon-btn on' : 'icon-btn'}
          title={pinLabel}
          aria-label={pinLabel}
          aria-pressed={pinned}
          onClick={() => uiStore.set((s) => ({ pinned: !s.pinned }))}
        >
          <Icon name="pin" size={15} />
        </button>
        <button
          type="button"
          class="icon-btn"
          title={closeLabel}
          aria-label={closeLabel}
          onClick={(e) => {
            // The pill would otherwise take the click as a request to open.
            e.stopPropagation();
            uiStore.set({ mode: 'closed', pinned: false });
          }}
        >
          <Icon name="x" size={15} />
        </button>
      </div>
    </header>
  );
}
