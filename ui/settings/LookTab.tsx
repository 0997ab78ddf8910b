// The Look tab: theme, shape, size, position, covering rules, accent, motion
// and how the island opens.
import { useState } from 'preact/hooks';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { platformDefaults } from '../host/platform';
import { Segmented, Toggle } from '../kit/primitives';
import type { Align, OverlapMode, Shape, Size, ThemeId, Trigger } from '../state/records';
import { useStats } from '../state/live';
import { setSettings, settingsStore, useSettings } from '../state/stores';
import { accentPresets, themeDescription, themes } from '../kit/themes';
import { addOverlapApp, appLabel, removeOverlapApp } from './edits';
import { AppChip } from './AppChip';
import { SettingRow } from './SettingRow';

/** What the colour picker shows while the theme's own accent is in use. */
export const pickerFallback = '#2de2a7';

export function ThemePreview({ id }: { id: ThemeId }) {
  return (
    <div class="tprev" data-theme={id} aria-hidden="true">
      <div class="tprev-pill">
        <i class="tprev-dot" />
        <span class="num">BTC</span>
        <span class="num tprev-up">+1.2%</span>
        <svg width="26" height="10" viewBox="0 0 26 10">
          <polyline
            points="0,8 5,6 10,7 15,3 20,4 26,1"
            fill="none"
            stroke="var(--up)"
            stroke-width="1.6"
            stroke-linecap="round"
            stroke-linejoin="round"
          />
        </svg>
      </div>
      <div class="tprev-body">
        <i />
        <i />
        <i />
      </div>
    </div>
  );
}

export function OverlapAppsEditor() {
  const apps = useSettings((s) => s.overlapApps);
  const fgApp = useStats((s) => s.sys?.fgApp ?? '');
  const [text, setText] = useState('');
  const suffix = platformDefaults().exeSuffix;

  const add = (name: string) => {
    const next = addOverlapApp(settingsStore.get().overlapApps, name, suffix);
    if (!next) return false;
    setSettings({ overlapApps: next });
    return true;
  };

  return (
    <div class="ov-apps">
      {apps.length > 0 ? (
        <div class="wl-g">
          {apps.map((name) => (
            <AppChip
              key={name}
              name={name}
              label={appLabel(name)}
              onRemove={() => setSettings({ overlapApps: removeOverlapApp(settingsStore.get().overlapApps, name) })}
            />
          ))}
        </div>
      ) : (
        <div class="dim small">{localize('Belum ada aplikasi — notch tidak akan mengecil.')}</div>
      )}
      <div class="ov-add">
        {fgApp && !apps.includes(fgApp) && (
          <button
            type="button"
            class="btn"
            title={localize('Aplikasi yang aktif tepat sebelum kamu membuka panel ini')}
            onClick={() => add(fgApp)}
          >
            <Icon name="plus" size={12} />
            {localize('Tambah “{x}” (terakhir aktif)', { x: appLabel(fgApp) })}
          </button>
        )}
        <input
          class="addsym narrow"
          value={text}
          placeholder={
            platformDefaults().name === 'windows' ? localize('atau ketik nama exe…') : localize('atau ketik nama program…')
          }
          spellcheck={false}
          onInput={(e) => setText(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key !== 'Enter') return;
            if (add(e.currentTarget.value)) setText('');
          }}
        />
      </div>
    </div>
  );
}

function AccentRow() {
  const accent = useSettings((s) => s.accent);
  return (
    <SettingRow label={localize('Warna aksen')} desc={localize('Kosongkan untuk mengikuti tema.')}>
      <div class="swatches">
        <button
          type="button"
          class={accent === '' ? 'ac-auto on' : 'ac-auto'}
          title={localize('Ikut tema')}
          aria-pressed={accent === ''}
          onClick={() => setSettings({ accent: '' })}
        >
          Auto
        </button>
        {accentPresets.map((c) => (
          <button
            type="button"
            key={c}
            class={accent === c ? 'ac-sw on' : 'ac-sw'}
            style={{ background: c }}
            aria-label={c}
            title={c}
            aria-pressed={accent === c}
            onClick={() => setSettings({ accent: c })}
          />
        ))}
        <input
          type="color"
          class="ac-pick"
          aria-label={localize('Warna kustom')}
          title={localize('Warna kustom')}
          value={accent || pickerFallback}
          onInput={(e) => setSettings({ accent: e.currentTarget.value })}
        />
      </div>
    </SettingRow>
  );
}

export function LookTab() {
  const theme = useSettings((s) => s.theme);
  const shape = useSettings((s) => s.shape);
  const size = useSettings((s) => s.size);
  const align = useSettings((s) => s.align);
  const overlapMode = useSettings((s) => s.overlapMode);
  const overlapSmart = useSettings((s) => s.overlapSmart);
  const motion = useSettings((s) => s.motion);
  const trigger = useSettings((s) => s.trigger);

  return (
    <>
      <div class="themes">
        {themes.map((t) => (
          <button
            type="button"
            key={t.id}
            class={t.id === theme ? 'theme on' : 'theme'}
            aria-pressed={t.id === theme}
            onClick={() => setSettings({ theme: t.id })}
          >
            <ThemePreview id={t.id} />
            <span class="theme-name">{t.name}</span>
            <span class="theme-desc">{themeDescription(t)}</span>
          </button>
        ))}
      </div>
      <SettingRow
        label={localize('Bentuk')}
        desc={localize('Menempel di tepi atas seperti notch, atau melayang seperti floating island.')}
      >
        <Segmented<Shape>
          value={shape}
          options={[
            { value: 'notch', label: 'Notch' },
            { value: 'float', label: localize('Melayang') },
          ]}
          onChange={(v) => setSettings({ shape: v })}
        />
      </SettingRow>
      <SettingRow label={localize('Ukuran')}>
        <Segmented<Size>
          value={size}
          options={[
            { value: 's', label: 'S' },
            { value: 'm', label: 'M' },
            { value: 'l', label: 'L' },
          ]}
          onChange={(v) => setSettings({ size: v })}
        />
      </SettingRow>
      <SettingRow label={localize('Posisi')}>
        <Segmented<Align>
          value={align}
          options={[
            { value: 'left', label: localize('Kiri') },
            { value: 'center', label: localize('Tengah') },
            { value: 'right', label: localize('Kanan') },
          ]}
          onChange={(v) => setSettings({ align: v })}
        />
      </SettingRow>
      <SettingRow
        label={localize('Saat jendela menutupi notch')}
        desc={localize(
          'Notch mengecil jadi garis tipis agar tab/judul di bawahnya bebas. Arahkan kursor ke garis itu untuk membukanya.',
        )}
      >
        <Segmented<OverlapMode>
          value={overlapMode}
          options={[
            { value: 'apps', label: localize('App tertentu') },
            { value: 'all', label: localize('Semua jendela') },
            { value: 'off', label: localize('Tetap tampil') },
          ]}
          onChange={(v) => setSettings({ overlapMode: v })}
        />
      </SettingRow>
      {overlapMode === 'apps' && (
        <>
          <SettingRow
            label={localize('Deteksi tab (cerdas)')}
            desc={localize(
              'Notch hanya mengecil kalau deretan tab browser benar-benar sampai di bawah notch. Dengan satu-dua tab, notch tetap tampil normal.',
            )}
          >
            <Toggle on={overlapSmart} label={localize('Deteksi tab')} onChange={(v) => setSettings({ overlapSmart: v })} />
          </SettingRow>
          <OverlapAppsEditor />
        </>
      )}
      <AccentRow />
      <SettingRow label={localize('Animasi')} desc={localize('Matikan untuk perpindahan instan (hemat daya).')}>
        <Toggle on={motion} label={localize('Animasi')} onChange={(v) => setSettings({ motion: v })} />
      </SettingRow>
      <SettingRow label={localize('Cara membuka')}>
        <Segmented<Trigger>
          value={trigger}
          options={[
            { value: 'hover', label: localize('Arahkan kursor') },
            { value: 'click', label: localize('Klik') },
          ]}
          onChange={(v) => setSettings({ trigger: v })}
        />
      </SettingRow>
    </>
  );
}
