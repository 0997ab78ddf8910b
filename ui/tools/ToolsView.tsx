// The tools view: a row of tabs over the chosen tool.
import { Fragment, type ComponentChildren } from 'preact';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Lazy } from '../kit/lazy';
import { Segmented } from '../kit/primitives';
import { uiStore, useUi } from '../state/stores';
import { notificationList } from '../notifications/feature';
import { systemPanel } from '../system/feature';
import { translateView } from '../translate/feature';
import { ClipboardList } from './ClipboardList';
import { DeckPanel } from './DeckPanel';
import { FileShelf } from './FileShelf';
import { NotesPad } from './NotesPad';
import './tools.css';

interface ToolTab {
  id: string;
  icon: string;
  label: () => string;
  body: () => ComponentChildren;
}

const tabs: readonly ToolTab[] = [
  { id: 'translate', icon: 'globe', label: () => localize('Terjemahan'), body: () => <Lazy load={translateView} /> },
  { id: 'clip', icon: 'clipboard', label: () => localize('Papan klip'), body: () => <ClipboardList /> },
  { id: 'shelf', icon: 'folder', label: () => localize('Rak file'), body: () => <FileShelf /> },
  { id: 'notes', icon: 'note', label: () => localize('Catatan'), body: () => <NotesPad /> },
  { id: 'deck', icon: 'bolt', label: () => 'Deck', body: () => <DeckPanel /> },
  { id: 'notif', icon: 'bell', label: () => localize('Notif'), body: () => <Lazy load={notificationList} /> },
  { id: 'sys', icon: 'cpu', label: () => localize('Sistem'), body: () => <Lazy load={systemPanel} /> },
];

export function ToolsView() {
  const current = useUi((s) => s.toolsTab);
  const dragging = useUi((s) => s.dragging);
  const tab = tabs.find((t) => t.id === current);
  // Keyed by tab, so two tabs that load their tool on first use never share one loader's instance.
  const body = tab ? <Fragment key={tab.id}>{tab.body()}</Fragment> : null;
  return (
    <div class="tools">
      <Segmented
        value={current}
        options={tabs.map((t) => ({
          value: t.id,
          label: (
            <>
              <Icon name={t.icon} size={13} />
              {t.label()}
            </>
          ),
        }))}
        onChange={(toolsTab) => uiStore.set({ toolsTab })}
      />
      <div class={dragging ? 'tools-body drop-on' : 'tools-body'}>{body}</div>
    </div>
  );
}
