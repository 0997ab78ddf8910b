// The launcher deck: a grid of the user's buttons, and the editor that makes them.
import { useMemo, useState } from 'preact/hooks';
import { invokeStrict } from '../host/bridge';
import { localize, localizeError } from '../i18n/language';
import { randomId } from '../i18n/time';
import { iconChoices } from '../kit/iconPaths';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { rowsPage, ShownRows } from '../kit/shownRows';
import { pushAlert } from '../state/alerts';
import type { DeckButton, DeckKind } from '../state/records';
import { setSettings, useSettings } from '../state/stores';
import { deckKinds, newDeckButton, removeDeckButton, saveDeckButton } from './deck';
import { isDeckButton, listOf } from './guards';

function runButton(b: DeckButton): void {
  invokeStrict('deck_run', { kind: b.kind, value: b.value }).catch((err: unknown) => {
    pushAlert({
      icon: 'x',
      title: localize('Gagal: {x}', { x: b.label }),
      text: localizeError(err instanceof Error ? err.message : String(err)),
      tone: 'down',
      ttl: 5000,
    });
  });
}

interface EditorProps {
  copy: DeckButton;
  stored: boolean;
  onChange: (copy: DeckButton) => void;
  onSave: () => void;
  onCancel: () => void;
  onDelete: () => void;
}

function DeckEditor({ copy, stored, onChange, onSave, onCancel, onDelete }: EditorProps) {
  const kinds = deckKinds();
  const kind = kinds.find((k) => k.id === copy.kind) ?? kinds[0];
  return (
    <div class="deck-editor">
      <div class="deck-editor-row">
        <input
          dir="auto"
          class="deck-field deck-label"
          placeholder={localize('Nama tombol')}
          value={copy.label}
          onInput={(e) => onChange({ ...copy, label: e.currentTarget.value })}
        />
        <select
          class="deck-field deck-kind"
          value={copy.kind}
          onChange={(e) => onChange({ ...copy, kind: e.currentTarget.value as DeckKind })}
        >
          {kinds.map((k) => (
            <option key={k.id} value={k.id}>
              {k.label}
            </option>
          ))}
        </select>
      </div>
      <input
        class="deck-field deck-value"
        spellcheck={false}
        placeholder={kind?.placeholder}
        value={copy.value}
        onInput={(e) => onChange({ ...copy, value: e.currentTarget.value })}
      />
      <p class="small dim deck-help">{kind?.help}</p>
      <div class="deck-icons">
        {iconChoices.map((name) => (
          <button
            type="button"
            key={name}
            class={name === copy.icon ? 'deck-icon on' : 'deck-icon'}
            aria-pressed={name === copy.icon}
            data-icon={name}
            onClick={() => onChange({ ...copy, icon: name })}
          >
            <Icon name={name} size={16} />
          </button>
        ))}
      </div>
      <div class="deck-editor-row">
        <button type="button" class="btn on deck-save" onClick={onSave}>
          {localize('Simpan')}
        </button>
        <button type="button" class="btn deck-cancel" onClick={onCancel}>
          {localize('Batal')}
        </button>
        {stored && (
          <button type="button" class="btn danger deck-delete" onClick={onDelete}>
            {localize('Hapus')}
          </button>
        )}
      </div>
    </div>
  );
}

function DeckTile({ button: b, onClick }: { button: DeckButton; onClick: () => void }) {
  return (
    <button type="button" class="deck-btn" title={b.value} onClick={onClick}>
      <Icon name={b.icon} size={22} />
      <span class="deck-name" dir="auto">{b.label}</span>
    </button>
  );
}

export function DeckPanel() {
  const stored = useSettings((s) => s.deck);
  const deck = useMemo(() => listOf(stored, isDeckButton), [stored]);
  const [editMode, setEditMode] = useState(false);
  const [copy, setCopy] = useState<DeckButton | null>(null);

  const save = () => {
    if (!copy) return;
    const next = saveDeckButton(deck, copy);
    if (!next) return;
    setSettings({ deck: next });
    setCopy(null);
  };
  const remove = () => {
    if (!copy) return;
    setSettings({ deck: removeDeckButton(deck, copy.id) });
    setCopy(null);
  };

  return (
    <div class="deck">
      <div class="deck-top">
        <span class="small dim">
          {editMode
            ? localize('Mode ubah: klik tombol untuk mengedit.')
            : localize('Klik tombol untuk menjalankan.')}
        </span>
        <button type="button" class={editMode ? 'btn on deck-mode' : 'btn deck-mode'} onClick={() => setEditMode(!editMode)}>
          <Icon name="edit" size={13} />
          {editMode ? localize('Selesai') : localize('Ubah')}
        </button>
      </div>
      {copy ? (
        <DeckEditor
          copy={copy}
          stored={deck.some((b) => b.id === copy.id)}
          onChange={setCopy}
          onSave={save}
          onCancel={() => setCopy(null)}
          onDelete={remove}
        />
      ) : deck.length === 0 && !editMode ? (
        <Empty icon="bolt" size={24}>
          {localize('Belum ada tombol. Tekan “Ubah” untuk menambah.')}
        </Empty>
      ) : (
        <div class={editMode ? 'deck-grid editing' : 'deck-grid'}>
          {/* A page a block: 60 tiles fill whole lines of every column count up to six, the most the panel holds. */}
          <ShownRows
            count={deck.length}
            block={rowsPage}
            // Ids of a hand-edited deck may repeat.
            row={(i) => <DeckTile key={i} button={deck[i]!} onClick={() => (editMode ? setCopy({ ...deck[i]! }) : runButton(deck[i]!))} />}
            tail={
              editMode && (
                <button type="button" class="deck-btn deck-add" onClick={() => setCopy(newDeckButton(randomId()))}>
                  <Icon name="plus" size={22} />
                  <span class="deck-name">{localize('Tambah')}</span>
                </button>
              )
            }
          />
        </div>
      )}
    </div>
  );
}
