// The settings view: a row of tab chips over the current tab's body.
import type { ComponentType } from 'preact';
import { localize } from '../i18n/language';
import { uiStore, useUi } from '../state/stores';
import { NotYetTab } from './NotYetTab';
import { GeneralTab } from './GeneralTab';
import { LookTab } from './LookTab';
import { NotchTab } from './NotchTab';
import './settings.css';

export interface SettingsTab {
  id: string;
  label: () => string;
  body: ComponentType;
}

export const settingsTabs: readonly SettingsTab[] = [
  { id: 'look', label: () => localize('Tampilan'), body: LookTab },
  { id: 'notch', label: () => 'Notch', body: NotchTab },
  { id: 'market', label: () => 'Market', body: NotYetTab },
  { id: 'prayer', label: () => localize('Shalat'), body: NotYetTab },
  { id: 'cal', label: () => localize('Kalender'), body: NotYetTab },
  { id: 'ai', label: () => 'AI', body: NotYetTab },
  { id: 'notif', label: () => localize('Notif'), body: NotYetTab },
  { id: 'focus', label: () => localize('Fokus'), body: NotYetTab },
  { id: 'general', label: () => localize('Umum'), body: GeneralTab },
];

export function SettingsView() {
  const current = useUi((s) => s.settingsTab);
  const tab = settingsTabs.find((t) => t.id === current);
  const Body = tab?.body;
  return (
    <div class="settings">
      <div class="chips" role="tablist">
        {settingsTabs.map((t) => (
          <button
            type="button"
            key={t.id}
            role="tab"
            aria-selected={t.id === current}
            class={t.id === current ? 'chip-b on' : 'chip-b'}
            onClick={() => uiStore.set({ settingsTab: t.id })}
          >
            {t.label()}
          </button>
        ))}
      </div>
      <div class="st-body" key={current}>
        {Body && <Body />}
      </div>
    </div>
  );
}
