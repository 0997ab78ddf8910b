// The General tab: language, photos, start at login, sounds, full-screen
// hiding, the global hotkey, reset, quit and the about line.
import { useEffect, useState } from 'preact/hooks';
import { invokeSafe, invokeStrict, isDesktop } from '../host/bridge';
import { localize, localizeError } from '../i18n/language';
import { formatCombo } from './keys';
import { platformDefaults } from '../host/platform';
import { Segmented, Toggle } from '../kit/primitives';
import type { Lang } from '../state/records';
import { resetSettings, setSettings, useSettings, useUi } from '../state/stores';
import { switchLanguage } from '../i18n/switchLanguage';
import { recorderStep } from './edits';
import { SettingRow } from './SettingRow';
import { motoGpSite } from '../state/sources';


const onWindows = () => platformDefaults().name === 'windows';

export function HotkeyRow() {
  const hotkey = useSettings((s) => s.hotkey);
  const hotkeyError = useUi((s) => s.hotkeyError);
  const [recording, setRecording] = useState(false);
  const [hint, setHint] = useState('');

  const onKeyDown = (e: KeyboardEvent) => {
    if (!recording) return;
    e.preventDefault();
    // No stopPropagation: the same Escape also closes the island.
    const step = recorderStep(e);
    if (step.kind === 'stop') setRecording(false);
    else if (step.kind === 'hint') setHint(localize('Gunakan modifier + huruf/angka/F1–F24/Space.'));
    else if (step.kind === 'set') {
      setSettings({ hotkey: step.combo });
      setRecording(false);
    }
  };

  return (
    <div class="hotkey-row">
      <SettingRow
        label={localize('Pintasan tambah tugas cepat')}
        desc={
          onWindows()
            ? localize(
                'Dari aplikasi mana pun, langsung membuka kotak tugas. Klik lalu tekan kombinasi baru (wajib memakai Ctrl/Alt/Shift/Win).',
              )
            : localize(
                'Dari aplikasi mana pun, langsung membuka kotak tugas. Klik lalu tekan kombinasi baru (wajib memakai Ctrl/Alt/Shift/Super).',
              )
        }
      >
        <button
          type="button"
          class={recording ? 'btn on' : 'btn'}
          onClick={() => {
            setRecording(true);
            setHint('');
          }}
          onBlur={() => setRecording(false)}
          onKeyDown={onKeyDown}
        >
          {recording ? localize('Tekan kombinasi…') : <kbd>{formatCombo(hotkey)}</kbd>}
        </button>
      </SettingRow>
      {hint && <div class="small dim hk-line">{hint}</div>}
      {hotkeyError && (
        <div class="small down hk-line">
          {localize('Pintasan')} {formatCombo(hotkey)} {localize('tidak aktif:')} {hotkeyError}
          {localize('. Pilih kombinasi lain.')}
        </div>
      )}
    </div>
  );
}

function AutostartRow() {
  const [enabled, setEnabled] = useState<boolean | null>(null);

  useEffect(() => {
    if (!isDesktop) return undefined;
    let live = true;
    void invokeSafe('autostart_get', {}).then((answer) => {
      if (live) setEnabled(answer === true);
    });
    return () => {
      live = false;
    };
  }, []);

  const change = async (next: boolean) => {
    if (!isDesktop) return;
    try {
      await invokeStrict('autostart_set', { enabled: next });
      setEnabled(next);
    } catch (err) {
      alert(localize('Gagal mengubah autostart: {m}', { m: localizeError((err as Error).message) }));
    }
  };

  const desc = !isDesktop
    ? localize('Hanya tersedia di aplikasi desktop.')
    : onWindows()
      ? localize('Nimbara otomatis muncul setelah kamu masuk ke Windows.')
      : localize('Nimbara otomatis muncul setelah kamu masuk ke desktop.');
  return (
    <SettingRow
      label={onWindows() ? localize('Jalankan saat Windows menyala') : localize('Jalankan saat login')}
      desc={desc}
    >
      <Toggle on={enabled === true} label="Autostart" onChange={(v) => void change(v)} />
    </SettingRow>
  );
}

export function GeneralTab() {
  const lang = useSettings((s) => s.lang);
  const sportsPhotos = useSettings((s) => s.sportsPhotos);
  const sound = useSettings((s) => s.sound);
  const hideFullscreen = useSettings((s) => s.hideFullscreen);
  // A reload whose language storage refused would come back in the old one: said here, while the panel is open.
  const [langRefused, setLangRefused] = useState(false);
  const langNote = langRefused
    ? localize('Gagal menyimpan: perubahan terakhir tidak tersimpan.')
    : localize('Mengganti bahasa memuat ulang aplikasi sebentar.');

  return (
    <>
      <SettingRow label={localize('Bahasa')} desc={langNote}>
        <Segmented<Lang>
          value={lang}
          options={[
            { value: 'en', label: 'English' },
            { value: 'id', label: 'Indonesia' },
          ]}
          onChange={(v) => switchLanguage(v, undefined, () => setLangRefused(true))}
        />
      </SettingRow>
      <SettingRow
        label={localize('Foto pembalap')}
        desc={localize(
          'Menu Olahraga menampilkan foto pembalap (MotoGP dari {site}, F1 dari Wikipedia). Foto MotoGP asli besar (±4 MB per orang), diunduh sekali lalu disimpan sebagai thumbnail kecil.',
          { site: motoGpSite },
        )}
      >
        <Toggle on={sportsPhotos} label={localize('Foto pembalap')} onChange={(v) => setSettings({ sportsPhotos: v })} />
      </SettingRow>
      <AutostartRow />
      <SettingRow label={localize('Bunyi notifikasi')}>
        <Toggle on={sound} label={localize('Bunyi notifikasi')} onChange={(v) => setSettings({ sound: v })} />
      </SettingRow>
      <SettingRow label={localize('Sembunyi saat aplikasi fullscreen')} desc={localize('Game, video, presentasi.')}>
        <Toggle
          on={hideFullscreen}
          label={localize('Sembunyi saat aplikasi fullscreen')}
          onChange={(v) => setSettings({ hideFullscreen: v })}
        />
      </SettingRow>
      <HotkeyRow />
      <SettingRow label={localize('Atur ulang semua pengaturan')}>
        <button
          type="button"
          class="btn danger"
          onClick={() => {
            if (confirm(localize('Kembalikan semua pengaturan ke bawaan?'))) resetSettings();
          }}
        >
          Reset
        </button>
      </SettingRow>
      <SettingRow label={localize('Keluar dari Nimbara')} desc={localize('Ikon di system tray juga punya menu Keluar.')}>
        <button type="button" class="btn danger" onClick={() => void invokeSafe('quit_app', {})}>
          {localize('Keluar')}
        </button>
      </SettingRow>
      <p class="note small">
        {localize(
          'Nimbara v0.1.0 · data harga dari Yahoo Finance (tertunda), lirik LRCLIB, cuaca Open-Meteo, olahraga dari ESPN, Jolpica, dan {site}.',
          { site: motoGpSite },
        )}
      </p>
    </>
  );
}
