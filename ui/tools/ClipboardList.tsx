// The clipboard history tab. A click copies the text back; the host's watcher
// then reports it like any copy, which moves it to the top.
import { useMemo } from 'preact/hooks';
import { fmtRelativeDay } from '../i18n/format';
import { localize } from '../i18n/language';
import { Empty } from '../kit/primitives';
import { ShownRows } from '../kit/shownRows';
import { dataStore, useData } from '../state/stores';
import { clipPreview, orderClips, togglePin } from './clipList';
import { isClipEntry, listOf } from './guards';
import type { ClipEntry } from './records';
import { RowButton } from './RowButton';

function copyBack(text: string): void {
  // The page may be refused the clipboard; there is nothing useful to say then.
  navigator.clipboard?.writeText(text).catch(() => {});
}

export function ClipboardList() {
  const stored = useData((d) => d.clips);
  const clips = useMemo(() => orderClips(listOf(stored, isClipEntry)), [stored]);
  // A copy may have arrived since this render; entries are found by identity in the current list.
  const change = (next: (list: ClipEntry[]) => ClipEntry[]) =>
    dataStore.set((d) => ({ clips: next(listOf(d.clips, isClipEntry)) }));
  if (clips.length === 0) {
    return (
      <Empty icon="clipboard" size={26}>
        {localize('Salin teks di aplikasi mana pun — riwayatnya muncul di sini (disimpan lokal).')}
      </Empty>
    );
  }
  return (
    <div class="tool-list clips">
      {/* Pinned clips have no cap. */}
      <ShownRows count={clips.length} row={(i) => <ClipRow key={clips[i]!.text} clip={clips[i]!} change={change} />} />
    </div>
  );
}

interface ClipRowProps {
  clip: ClipEntry;
  change: (next: (list: ClipEntry[]) => ClipEntry[]) => void;
}

function ClipRow({ clip: c, change }: ClipRowProps) {
  return (
    <div class="tool-row">
      <button type="button" class="tool-main" title={localize('Salin kembali')} onClick={() => copyBack(c.text)}>
        <span class="clip-text" dir="auto">{clipPreview(c.text)}</span>
        <span class="tool-sub">
          {fmtRelativeDay(c.at)} · {c.text.length} {localize('karakter')}
        </span>
      </button>
      <RowButton icon="pin" class="pin" title={localize('Sematkan')} on={!!c.pinned} onClick={() => change((list) => togglePin(list, c))} />
      <RowButton icon="x" class="del" title={localize('Hapus')} onClick={() => change((list) => list.filter((x) => x !== c))} />
    </div>
  );
}
