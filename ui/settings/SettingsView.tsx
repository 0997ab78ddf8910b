// The settings view: a row of tab chips over the current tab's body.
import type { ComponentType } from 'preact';
import { localize } from '../i18n/language';
import { Contained } from '../kit/Contained';
import { Lazy, type Loader } from '../kit/lazy';
import { features } from '../state/registry';
import { uiStore, useUi } from '../state/stores';
import { NotYetTab } from './NotYetTab';
import { GeneralTab } from './GeneralTab';
import { LookTab } from './LookTab';
import { NotchTab } from './NotchTab';
import './settings.css';

export interface SettingsTab {
  id: string;
  label: () => string;
  place: number;
  /** The frame's own tabs. */
  body?: ComponentType;
  /** A feature's tab, fetched on first use. */
  load?: Loader;
}

const ownTabs: readonly SettingsTab[] = [
  { id: 'look', label: () => localize('Tampilan'), place: 10, body: LookTab },
  { id: 'notch', label: () => 'Notch', place: 20, body: NotchTab },
  { id: 'general', label: () => localize('Umum'), place: 90, body: GeneralTab },
];

/** The frame's own tabs and the features' tabs, by place. */
export function settingsTabs(): SettingsTab[] {
  const fromFeatures = features().flatMap((f): SettingsTab[] => {
    const tab = f.settingsTab;
    if (!tab) return [];
    return [{ id: tab.id, label: tab.label, place: tab.place, load: tab.body }];
  });
  return [...ownTabs, ...fromFeatures].sort((a, b) => a.place - b.place);
}

/** A feature's tab without a body holds its place with a note. */
function TabBody({ tab }: { tab: SettingsTab }) {
  const Body = tab.body;
  if (Body) {
    return (
      <Contained name={`tab ${tab.id}`}>
        <Body />
      </Contained>
    );
  }
  return tab.load ? <Lazy load={tab.load} name={`tab ${tab.id}`} /> : <NotYetTab />;
}

export function SettingsView() {
  const current = useUi((s) => s.settingsTab);
  const tabs = settingsTabs();
  const tab = tabs.find((t) => t.id === current);
  return (
    <div class="settings">
      <div class="chips" role="tablist">
        {tabs.map((t) => (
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
        {tab && <TabBody tab={tab} />}
      </div>
    </div>
  );
}
