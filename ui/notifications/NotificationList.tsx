// The kept notifications with the access status; off, an invitation to switch on.
import { platformDefaults } from '../host/platform';
import { fmtRelativeDay } from '../i18n/format';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { dataStore, setSettings, useData, useSettings, useUi } from '../state/stores';
import { keptNotifs, notifStatusHelp } from './notifs';
import type { NotifEntry } from './records';
import './notifications.css';

function setEnabled(enabled: boolean): void {
  setSettings((s) => ({ notif: { ...s.notif, enabled } }));
}

function removeEntry(id: string): void {
  dataStore.set((d) => ({ notifs: keptNotifs(d.notifs).filter((n) => n.id !== id) }));
}

function Entry({ entry }: { entry: NotifEntry }) {
  const label = localize('Hapus');
  return (
    <div class="nf-item">
      <div class="nf-col">
        <div class="nf-line">
          <b dir="auto">{entry.app}</b>
          {entry.title && (
            <>
              {' · '}
              <span dir="auto">{entry.title}</span>
            </>
          )}
        </div>
        {entry.text && (
          <div class="nf-line dim" dir="auto">
            {entry.text}
          </div>
        )}
        <div class="nf-time">{fmtRelativeDay(entry.ts)}</div>
      </div>
      <button type="button" class="icon-btn sm" title={label} aria-label={label} onClick={() => removeEntry(entry.id)}>
        <Icon name="x" size={13} />
      </button>
    </div>
  );
}

export function NotificationList() {
  const enabled = useSettings((s) => s.notif.enabled);
  const status = useUi((s) => s.notifStatus);
  const stored = useData((s) => s.notifs);
  if (!enabled) {
    const texts = platformDefaults().texts;
    return (
      <Empty icon="bell" size={26}>
        {localize(texts.notifOffLead)}
        <br />
        {localize(texts.notifOffNote)}
        <br />
        <button type="button" class="btn on nf-enable" onClick={() => setEnabled(true)}>
          {localize('Aktifkan')}
        </button>
      </Empty>
    );
  }
  const entries = keptNotifs(stored);
  const chip = notifStatusHelp(status);
  return (
    <div class="nf-list">
      <div class="nf-top">
        <span class={chip.gold ? 'chip gold' : 'chip'}>{chip.list}</span>
        <span class="nf-spacer" />
        {entries.length > 0 && (
          <button type="button" class="linklike" onClick={() => dataStore.set({ notifs: [] })}>
            {localize('Bersihkan')}
          </button>
        )}
        <button type="button" class="linklike" onClick={() => setEnabled(false)}>
          {localize('Matikan')}
        </button>
      </div>
      {chip.help && <p class="note nf-help">{chip.help}</p>}
      {entries.length === 0 && status === 'allowed' && (
        <Empty icon="bell" size={22}>
          {localize('Belum ada notifikasi baru sejak fitur ini aktif.')}
        </Empty>
      )}
      {entries.map((e) => (
        <Entry key={e.id} entry={e} />
      ))}
    </div>
  );
}
