// The notifications tab: the switch, the access status, privacy and the muted apps.
import { useState } from 'preact/hooks';
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import { Toggle } from '../kit/primitives';
import { rowsPage, ShownRows } from '../kit/shownRows';
import { AppChip } from '../settings/AppChip';
import { SettingRow } from '../settings/SettingRow';
import { setSettings, settingsStore, useSettings, useUi } from '../state/stores';
import { addMuted, notifStatusHelp } from './notifs';
import type { NotifSettings } from './records';
import './notifications.css';

function setNotif(patch: Partial<NotifSettings>): void {
  setSettings((s) => ({ notif: { ...s.notif, ...patch } }));
}

function unmute(name: string): void {
  setNotif({ muted: settingsStore.get().notif.muted.filter((m) => m !== name) });
}

function MutedApps() {
  const muted = useSettings((s) => s.notif.muted);
  const [text, setText] = useState('');
  return (
    <div class="nf-muted">
      {muted.length > 0 && (
        <div class="wl-g">
          {/* Blocks of a page each, so the wrapped chips break their line seldom. */}
          <ShownRows count={muted.length} block={rowsPage} row={(i) => <AppChip key={muted[i]} name={muted[i]!} onRemove={() => unmute(muted[i]!)} />} />
        </div>
      )}
      <input
        class="addsym narrow"
        value={text}
        placeholder={localize('nama aplikasi…')}
        spellcheck={false}
        onInput={(e) => setText(e.currentTarget.value)}
        onKeyDown={(e) => {
          if (e.key !== 'Enter') return;
          const typed = e.currentTarget.value;
          setNotif({ muted: addMuted(settingsStore.get().notif.muted, typed) });
          setText('');
        }}
      />
    </div>
  );
}

export function NotifSettingsTab() {
  const enabled = useSettings((s) => s.notif.enabled);
  const hideContent = useSettings((s) => s.notif.hideContent);
  const status = useUi((s) => s.notifStatus);
  const texts = platformDefaults().texts;
  const chip = notifStatusHelp(status);
  return (
    <div class="nf-settings">
      <SettingRow label={localize(texts.notifRow)} desc={localize(texts.notifRowDesc)}>
        <Toggle on={enabled} label={localize('Notifikasi')} onChange={(on) => setNotif({ enabled: on })} />
      </SettingRow>
      {enabled && (
        <SettingRow label={localize('Status izin')}>
          <span class={chip.gold ? 'chip gold' : 'chip'}>{chip.setting}</span>
        </SettingRow>
      )}
      <SettingRow
        label={localize('Sembunyikan isi pesan')}
        desc={localize('Hanya tampilkan nama aplikasi (berguna saat berbagi layar).')}
      >
        <Toggle on={hideContent} label={localize('Sembunyikan isi')} onChange={(on) => setNotif({ hideContent: on })} />
      </SettingRow>
      <p class="note small">
        {localize('Abaikan notifikasi dari aplikasi tertentu (ketik nama persis seperti tampil di notifikasi):')}
      </p>
      <MutedApps />
    </div>
  );
}
