// Settings → Prayer: the city (shared with the weather), the method and the reminders.
import { useEffect, useMemo, useState } from 'preact/hooks';
import { localize, uiLanguage } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Segmented, Toggle } from '../kit/primitives';
import { setSettings, useSettings } from '../state/stores';
import { SettingRow } from '../settings/SettingRow';
import { createCitySearch, hitPlace, searchCity, type GeoHit } from '../weather/weather';
import { prayerMethods } from './prayerTimes';
import type { PrayerSettings } from './records';
import './prayer.css';

const reminderChoices = ['0', '5', '10', '15'] as const;

function CitySearch() {
  const [text, setText] = useState('');
  const [hits, setHits] = useState<GeoHit[]>([]);
  const search = useMemo(() => createCitySearch((t) => searchCity(t, uiLanguage()), setHits), []);
  useEffect(() => search.cancel, [search]);

  const choose = (hit: GeoHit) => {
    setSettings({ city: { name: hit.name, lat: hit.lat, lon: hit.lon } });
    search.cancel();
    setText('');
    setHits([]);
  };

  return (
    <div class="pr-search">
      <label class="addsym narrow">
        <Icon name="search" size={14} />
        <input
          type="text"
          value={text}
          spellcheck={false}
          placeholder={localize('Cari kota…')}
          onInput={(e) => {
            const value = e.currentTarget.value;
            setText(value);
            search.input(value);
          }}
        />
      </label>
      {hits.length > 0 && (
        <div class="drop">
          {hits.map((hit, i) => (
            <button type="button" key={`${i}:${hit.name}`} onClick={() => choose(hit)}>
              <b>{hit.name}</b>
              <span>{hitPlace(hit)}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

// The city's name takes its own direction inside the sentence, wherever the language puts it.
function CityLine({ name, lat, lon }: { name: string; lat: number; lon: number }) {
  const text = localize('{c} ({lat}, {lon}) — dipakai untuk shalat & cuaca', { lat: lat.toFixed(2), lon: lon.toFixed(2) });
  const at = text.indexOf('{c}');
  return (
    <>
      {text.slice(0, at)}
      <span dir="auto">{name}</span>
      {text.slice(at + 3)}
    </>
  );
}

export function PrayerSettingsTab() {
  const city = useSettings((s) => s.city);
  const prayer = useSettings((s) => s.prayer);
  // The whole group is written back on every change.
  const edit = (patch: Partial<PrayerSettings>) => setSettings({ prayer: { ...prayer, ...patch } });

  return (
    <>
      <SettingRow
        label={localize('Lokasi')}
        desc={<CityLine name={city.name} lat={city.lat} lon={city.lon} />}
      >
        <CitySearch />
      </SettingRow>
      <SettingRow label={localize('Metode perhitungan')}>
        <select
          value={prayer.method}
          aria-label={localize('Metode perhitungan')}
          onChange={(e) => edit({ method: e.currentTarget.value as PrayerSettings['method'] })}
        >
          {prayerMethods.map((m) => (
            <option key={m.id} value={m.id}>
              {m.name}
            </option>
          ))}
        </select>
      </SettingRow>
      <SettingRow label={localize('Ashar mazhab Hanafi')} desc={localize("Bawaan: Syafi'i / Jumhur.")}>
        <Toggle on={prayer.hanafi} label={localize('Ashar mazhab Hanafi')} onChange={(hanafi) => edit({ hanafi })} />
      </SettingRow>
      <SettingRow label={localize('Notifikasi + bunyi')}>
        <Toggle on={prayer.notify} label={localize('Notifikasi + bunyi')} onChange={(notify) => edit({ notify })} />
      </SettingRow>
      <SettingRow label={localize('Jeda musik saat waktu shalat')}>
        <Toggle
          on={prayer.autoPause}
          label={localize('Jeda musik saat waktu shalat')}
          onChange={(autoPause) => edit({ autoPause })}
        />
      </SettingRow>
      <SettingRow label={localize('Pengingat sebelum waktu')}>
        <Segmented
          value={String(prayer.preMinutes)}
          options={reminderChoices.map((v) => ({ value: v, label: v === '0' ? localize('Mati') : `${v}m` }))}
          onChange={(v) => edit({ preMinutes: Number(v) })}
        />
      </SettingRow>
    </>
  );
}
