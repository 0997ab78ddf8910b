// The tools view: a row of tabs over the chosen tool. Tools that have not
// landed in this build hold their place with the not-yet note.
import type { ComponentChildren } from 'preact';
import { localize } from '../i18n/language';
import { NotYetView } from '../island/OpenPanel';
import { Icon } from '../kit/icons';
import { Lazy } from '../kit/lazy';
import { Segmented } from '../kit/primitives';
import { uiStore, useUi } from '../state/stores';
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
  body?: () => ComponentChildren;
}

const tabs: readonly ToolTab[] = [
  { id: 'translate', icon: 'globe', label: () => 'Translate', body: () => <Lazy load={translateView} /> },
  { id: 'clip', icon: 'clipboard', label: () => 'Clipboard', body: () => <ClipboardList /> },
  { id: 'shelf', icon: 'folder', label: () => localize('Rak file'), body: () => <FileShelf /> },
  { id: 'notes', icon: 'note', label: () => localize('Catatan'), body: () => <NotesPad /> },
  { id: 'deck', icon: 'bolt', label: () => 'Deck', body: () => <DeckPanel /> },
  { id: 'notif', icon: 'bell', label: () => localize('Notif') },
  { id: 'sys', icon: 'cpu', label: () => localize('Sistem') },
];

export function ToolsView() {
  const current = useUi((s) => s.toolsTab);
  const dragging = useUi((s) => s.dragging);
  const tab = tabs.find((t) => t.id === current);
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
      <div class={dragging ? 'tools-body drop-on' : 'tools-body'}>{tab?.body ? tab.body() : <NotYetView />}</div>
    </div>
  );
}
