// The file shelf: paths dropped on the window, never copies of the files.
// One drop may hold a path twice, so rows go by position, not by path.
import { useMemo } from 'preact/hooks';
import { invokeSafe } from '../host/bridge';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { Empty } from '../kit/primitives';
import { dataStore, useData } from '../state/stores';
import { isShelfItem, listOf } from './guards';
import { RowButton } from './RowButton';

export function FileShelf() {
  const stored = useData((d) => d.shelf);
  const shelf = useMemo(() => listOf(stored, isShelfItem), [stored]);
  if (shelf.length === 0) {
    return (
      <Empty icon="folder" size={26}>
        {localize(
          'Seret file ke notch dari mana saja — rak ini hanya menyimpan lokasinya, bukan salinan file.',
        )}
      </Empty>
    );
  }
  return (
    <div class="tool-list shelf">
      {shelf.map((item, index) => (
        <div class="tool-row" key={index}>
          <button
            type="button"
            class="tool-main"
            title={item.path}
            onClick={() => void invokeSafe('open_path', { path: item.path })}
          >
            <span class="shelf-name">
              <Icon name="file" size={13} />
              <span class="shelf-n" dir="auto">
                {item.name}
              </span>
            </span>
            <span class="tool-sub">{item.path}</span>
          </button>
          <RowButton
            icon="external"
            class="reveal"
            title={localize('Tampilkan di folder')}
            onClick={() => void invokeSafe('reveal_path', { path: item.path })}
          />
          <RowButton
            icon="x"
            class="del"
            title={localize('Keluarkan dari rak')}
            onClick={() => dataStore.set({ shelf: shelf.filter((_, i) => i !== index) })}
          />
        </div>
      ))}
    </div>
  );
}
