// Settings → Calendar: the subscribed addresses, the form that adds one, and the reminder lead.
import { useState } from 'preact/hooks';
import { fmtClock } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Segmented } from '../kit/primitives';
import { SettingRow } from '../settings/SettingRow';
import { setSettings, useData, useSettings } from '../state/stores';
import { randomId } from '../i18n/time';
import { hostOf, isCalendarAddress, syncCalendars } from './calendar';
import { useCalendarSync } from './store';
import './calendar.css';

const remindOptions = ['0', '5', '10', '15', '30'] as const;
type RemindOption = (typeof remindOptions)[number];

export function CalendarSettingsTab() {
  const calendar = useSettings((s) => s.calendar);
  const calSync = useCalendarSync((s) => s.calSync);
  const calError = useCalendarSync((s) => s.calError);
  const calCut = useCalendarSync((s) => s.calCut);
  const count = useData((s) => s.events.length);
  const eventsAt = useData((s) => s.eventsAt);
  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [message, setMessage] = useState('');
  const sources = calendar.sources;

  const add = () => {
    const address = url.trim();
    if (!address) return;
    if (!isCalendarAddress(address)) {
      setMessage(localize('Alamat harus diawali https:// atau webcal://'));
      return;
    }
    setMessage('');
    const source = { id: randomId(), name: name.trim() || hostOf(address), url: address };
    setSettings((s) => ({ calendar: { ...s.calendar, sources: [...s.calendar.sources, source] } }));
    setName('');
    setUrl('');
  };
  const remove = (id: string) =>
    setSettings((s) => ({ calendar: { ...s.calendar, sources: s.calendar.sources.filter((c) => c.id !== id) } }));

  return (
    <>
      <p class="note small">
        {localize('Tempel alamat iCal (.ics) kalendermu. Google Calendar:')}{' '}
        <b>{localize('Setelan kalender > Integrasikan kalender > Alamat rahasia dalam format iCal')}</b>
        {localize('. Outlook/Apple punya opsi “publikasikan / langganan” serupa.')}
      </p>
      <p class="note small">
        {localize(
          'Alamat itu bersifat rahasia (siapa pun yang punya bisa membaca kalendermu). Ia hanya disimpan di perangkat ini dan hanya dipakai untuk mengunduh kalender.',
        )}
      </p>
      {sources.map((c) => (
        <SettingRow key={c.id} label={c.name} desc={hostOf(c.url)}>
          <button type="button" class="btn danger" onClick={() => remove(c.id)}>
            {localize('Hapus')}
          </button>
        </SettingRow>
      ))}
      <div class="cal-form">
        <input
          dir="auto"
          class="addsym narrow"
          value={name}
          placeholder={localize('Nama (mis. Kerja)')}
          onInput={(e) => setName(e.currentTarget.value)}
        />
        <input
          class="addsym cal-url"
          value={url}
          spellcheck={false}
          autocomplete="off"
          placeholder="https://calendar.google.com/calendar/ical/nama%40gmail.com/private-0123456789abcdef/basic.ics"
          onInput={(e) => setUrl(e.currentTarget.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') add();
          }}
        />
        <button type="button" class="btn on" disabled={!url.trim()} onClick={add}>
          <Icon name="plus" size={13} />
          {localize('Tambah kalender')}
        </button>
        <button
          type="button"
          class="btn"
          disabled={calSync === 'loading' || sources.length === 0}
          onClick={() => void syncCalendars()}
        >
          <Icon name="refresh" size={13} class={calSync === 'loading' ? 'spin' : undefined} />
          {localize('Sinkronkan')}
        </button>
      </div>
      <div class="small cal-status">
        {message && <div class="down">{message}</div>}
        {calError && <div class="down">{calError}</div>}
        {!calError && eventsAt > 0 && sources.length > 0 && (
          <div class="dim">
            {count} {localize('acara dalam 75 hari ke depan · disinkronkan')} {fmtClock(eventsAt)}
          </div>
        )}
        {calCut.map((c) => (
          <div key={c.source} class="dim cal-cut">
            {c.source}: {localize('{n} seri terlalu berat untuk dibaca utuh', { n: c.series })}
          </div>
        ))}
      </div>
      <SettingRow label={localize('Pengingat sebelum acara')}>
        <Segmented<RemindOption>
          value={String(calendar.remindMin) as RemindOption}
          options={remindOptions.map((v) => ({ value: v, label: v === '0' ? localize('Mati') : `${v}m` }))}
          onChange={(v) => setSettings((s) => ({ calendar: { ...s.calendar, remindMin: Number(v) } }))}
        />
      </SettingRow>
    </>
  );
}
