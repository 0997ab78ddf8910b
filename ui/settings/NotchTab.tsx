// The Notch tab: what the closed island rotates, in which order and how fast,
// and which activity pop-ups show.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Toggle } from '../kit/primitives';
import type { PopupSettings } from '../state/records';
import { setSettings, settingsStore, useSettings } from '../state/stores';
import { moveSlot, toggleSlot } from './edits';
import { NumberStepper, SettingRow } from './SettingRow';

export const slotOrder = ['market', 'music', 'prayer', 'calendar', 'clock'] as const;

export function slotLabel(id: string): string {
  switch (id) {
    case 'market':
      return localize('Ticker market');
    case 'music':
      return localize('Musik & lirik');
    case 'prayer':
      return localize('Waktu shalat');
    case 'calendar':
      return localize('Acara berikutnya');
    case 'clock':
      return localize('Jam & tanggal');
    default:
      return id;
  }
}

function SlotRow({ id }: { id: string }) {
  const slots = useSettings((s) => s.slots);
  const on = slots.includes(id);
  const label = slotLabel(id);
  const move = (by: -1 | 1) => setSettings({ slots: moveSlot(settingsStore.get().slots, id, by) });
  return (
    <SettingRow label={label}>
      {on && (
        <>
          <button type="button" class="icon-btn sm" aria-label={localize('Naik')} title={localize('Naik')} onClick={() => move(-1)}>
            <Icon name="up" size={13} />
          </button>
          <button
            type="button"
            class="icon-btn sm"
            aria-label={localize('Turun')}
            title={localize('Turun')}
            onClick={() => move(1)}
          >
            <Icon name="down" size={13} />
          </button>
        </>
      )}
      <Toggle on={on} label={label} onChange={(v) => setSettings({ slots: toggleSlot(settingsStore.get().slots, id, v) })} />
    </SettingRow>
  );
}

function PopupRow({ field, label }: { field: keyof PopupSettings; label: string }) {
  const on = useSettings((s) => s.popups[field]);
  return (
    <SettingRow label={label}>
      <Toggle
        on={on}
        label={label}
        onChange={(v) => setSettings((s) => ({ popups: { ...s.popups, [field]: v } }))}
      />
    </SettingRow>
  );
}

export function NotchTab() {
  const slotSeconds = useSettings((s) => s.slotSeconds);
  const musicPriority = useSettings((s) => s.musicPriority);
  const lyricsInClosed = useSettings((s) => s.lyricsInClosed);
  return (
    <>
      <p class="note small">{localize('Pilih apa yang berputar di notch saat tertutup.')}</p>
      {slotOrder.map((id) => (
        <SlotRow key={id} id={id} />
      ))}
      <SettingRow label={localize('Ganti tiap')}>
        <NumberStepper
          value={slotSeconds}
          min={3}
          max={30}
          suffix={localize(' dtk')}
          onChange={(v) => setSettings({ slotSeconds: v })}
        />
      </SettingRow>
      <SettingRow label={localize('Prioritaskan musik')} desc={localize('Tetap tampilkan lagu yang sedang diputar.')}>
        <Toggle
          on={musicPriority}
          label={localize('Prioritaskan musik')}
          onChange={(v) => setSettings({ musicPriority: v })}
        />
      </SettingRow>
      <SettingRow label={localize('Lirik di notch tertutup')}>
        <Toggle
          on={lyricsInClosed}
          label={localize('Lirik di notch tertutup')}
          onChange={(v) => setSettings({ lyricsInClosed: v })}
        />
      </SettingRow>
      <p class="note small">{localize('Pop-up aktivitas')}</p>
      <PopupRow field="battery" label={localize('Baterai & charger')} />
      <PopupRow field="volume" label="Volume" />
      <PopupRow field="track" label={localize('Pergantian lagu')} />
    </>
  );
}
