// The look gallery: every theme with the pill in its modes, the widgets and
// the icon set. A development page only; the program never ships it.
//   ?motion=off  ?accent=%23ff6b9d  ?theme=paper  ?lang=id
import '../kit/look.css';
import './gallery.css';
import { render } from 'preact';
import { useState } from 'preact/hooks';
import { setPageLanguage } from '../i18n/language';
import { Icon } from '../kit/icons';
import { iconPaths } from '../kit/iconPaths';
import { Card, Empty, Equalizer, Pct, Ring, Segmented, Sparkline, Toggle } from '../kit/primitives';
import type { ThemeInfo } from '../kit/themes';
import { accentPresets, accentStyle, themeDescription, themes } from '../kit/themes';

const params = new URLSearchParams(location.search);
setPageLanguage(params.get('lang') === 'id' ? 'id' : 'en');

const series = {
  rising: [3, 4, 3.6, 5, 4.8, 6.2, 6, 7.4],
  falling: [9, 8.2, 8.6, 7, 7.3, 6.1, 5.2, 5.5],
  flat: [4, 4, 4, 4],
  broken: [2, Number.NaN, 3, 2.5, Number.POSITIVE_INFINITY, 4, 3.2],
};

function Pill({ mode, width, height, children }: { mode: string; width: number; height: number; children?: preact.ComponentChildren }) {
  return (
    <div class="pill" data-mode={mode} style={{ width: `${width}px`, height: `${height}px` }}>
      <div class="pill-fx" aria-hidden="true">
        <span />
        <span />
      </div>
      {children}
    </div>
  );
}

function Controls() {
  const [on, setOn] = useState(true);
  const [seg, setSeg] = useState('m');
  return (
    <Card title="Controls" icon="settings" right={<span class="chip">chip</span>}>
      <div class="g-line">
        <Toggle on={on} onChange={setOn} label="Demo switch" />
        <Toggle on={!on} onChange={(v) => setOn(!v)} label="Second switch" />
        <Segmented
          value={seg}
          onChange={setSeg}
          options={[
            { value: 's', label: 'Small' },
            { value: 'm', label: 'Medium' },
            { value: 'l', label: 'Large' },
          ]}
        />
      </div>
      <div class="g-line" style={{ marginTop: '8px' }}>
        <button class="btn">
          <Icon name="refresh" size={14} /> Refresh
        </button>
        <button class="btn on">On</button>
        <button class="btn danger">Delete</button>
        <button class="btn" disabled>
          Off
        </button>
        <button class="icon-btn" aria-label="Pin">
          <Icon name="pin" size={15} />
        </button>
        <button class="icon-btn on" aria-label="Settings">
          <Icon name="settings" size={15} />
        </button>
        <button class="icon-btn sm" aria-label="Close">
          <Icon name="x" size={14} />
        </button>
        <button class="icon-btn play" aria-label="Play">
          <Icon name="play" size={15} />
        </button>
        <button class="icon-btn play lg" aria-label="Pause">
          <Icon name="pause" size={20} />
        </button>
      </div>
      <div class="g-line" style={{ marginTop: '8px' }}>
        <div class="chips">
          <button class="chip-b on">Look</button>
          <button class="chip-b">Notch</button>
        </div>
        <span class="chip gold">12m</span>
        <kbd>Ctrl+Alt+G</kbd>
        <span class="linklike">
          <Icon name="external" size={12} /> link
        </span>
        <Icon name="refresh" size={14} class="spin" />
        <select aria-label="Demo list">
          <option>Jakarta</option>
          <option>Bandung</option>
        </select>
      </div>
      <div class="bar" style={{ marginTop: '10px' }}>
        <i style={{ width: '62%' }} />
      </div>
      <div class="bar thin low" style={{ marginTop: '6px' }}>
        <i style={{ width: '18%' }} />
      </div>
    </Card>
  );
}

function Stage({ theme, motion, accent }: { theme: ThemeInfo; motion: boolean; accent: string }) {
  return (
    <section class="g-theme" data-gallery={theme.id}>
      <h2>
        {theme.name} <small>({theme.id})</small>
      </h2>
      <p>{themeDescription(theme)}</p>
      <div
        class="stage"
        data-theme={theme.id}
        data-shape="notch"
        data-align="center"
        data-motion={motion ? 'on' : 'off'}
        style={{ '--edge': 'var(--accent)', ...accentStyle(accent) }}
      >
        <div class="g-row">
          <Pill mode="closed" width={344} height={38}>
            <div class="g-closed">
              <Icon name="moon" size={15} class="gold" />
              <b>Maghrib</b>
              <span class="num">18:02</span>
              <span class="chip">
                <span class="num">1h 12m</span>
              </span>
              <span class="g-grow" />
              <Equalizer playing />
              <Pct v={1.234} />
            </div>
          </Pill>
          <Pill mode="thin" width={138} height={6} />
        </div>
        <Pill mode="peek" width={430} height={76}>
          <div class="g-peek">
            <span class="g-peek-ic peek-ic">
              <Icon name="bell" size={20} />
            </span>
            <div class="g-grow">
              <b>BTC-USD above 70,000</b>
              <div class="dim small trunc" style={{ maxWidth: 'none' }}>
                Price alert reached · <span class="num">70,412.55</span>
              </div>
              <div class="bar" style={{ marginTop: '5px' }}>
                <i style={{ width: '70%' }} />
              </div>
            </div>
            <button class="icon-btn sm" aria-label="Close">
              <Icon name="x" size={14} />
            </button>
          </div>
        </Pill>
        <Pill mode="open" width={780} height={430}>
          <div class="g-open">
            <div class="g-col">
              <h1>{theme.name}</h1>
              <Card title="Market" icon="chart" right={<Pct v={-1.5} />}>
                <div class="g-line">
                  <Sparkline values={series.rising} up area />
                  <Sparkline values={series.falling} up={false} base={8} />
                  <Sparkline values={series.flat} />
                  <Sparkline values={series.broken} up />
                  <Sparkline values={[1]} />
                </div>
                <div class="g-line" style={{ marginTop: '6px' }}>
                  <Pct v={0.004} />
                  <Pct v={-0.004} />
                  <Pct v={0.005} />
                  <Pct v={2.5} />
                  <Pct v={-1.234} />
                  <span class="up">up</span>
                  <span class="down">down</span>
                  <span class="gold">gold</span>
                  <span class="dim">dim</span>
                </div>
              </Card>
              <Card title="Focus" icon="timer">
                <div class="g-line">
                  <Ring progress={0.35}>
                    <span class="num">35%</span>
                  </Ring>
                  <Ring progress={1.4} size={54} color="var(--gold)">
                    <Icon name="moon" size={18} />
                  </Ring>
                  <Ring progress={-0.2} size={54}>
                    <Icon name="coffee" size={18} />
                  </Ring>
                  <span class="g-big num">25:00</span>
                </div>
              </Card>
              <Card class="g-empty">
                <Empty icon="calendar">A free day.</Empty>
              </Card>
            </div>
            <div class="g-col">
              <Controls />
            </div>
          </div>
        </Pill>
        <Pill mode="open" width={780} height={176}>
          <div class="g-open g-one">
            <Card title="Icons" icon="tools" right={<span class="dim small">{Object.keys(iconPaths).length}</span>}>
              <div class="g-icons">
                {Object.keys(iconPaths).map((name) => (
                  <span key={name} title={name} data-icon={name}>
                    <Icon name={name} />
                  </span>
                ))}
              </div>
            </Card>
          </div>
        </Pill>
      </div>
    </section>
  );
}

function Gallery() {
  const [motion, setMotion] = useState(params.get('motion') !== 'off');
  const [accent, setAccent] = useState(params.get('accent') ?? '');
  const only = params.get('theme');
  const shown = only ? themes.filter((t) => t.id === only) : themes;
  return (
    <>
      <div class="g-bar">
        <b>Nimbara look</b>
        <label>
          <input type="checkbox" checked={motion} onChange={(e) => setMotion(e.currentTarget.checked)} /> motion
        </label>
        <label>
          accent
          <select value={accent} onChange={(e) => setAccent(e.currentTarget.value)}>
            <option value="">theme's own</option>
            {accentPresets.map((c) => (
              <option key={c} value={c}>
                {c}
              </option>
            ))}
          </select>
        </label>
      </div>
      {shown.map((t) => (
        <Stage key={t.id} theme={t} motion={motion} accent={accent} />
      ))}
    </>
  );
}

render(<Gallery />, document.getElementById('root')!);
