// One free text, stored on every keystroke (the store writes it out shortly after).
import { localize } from '../i18n/language';
import { dataStore, useData } from '../state/stores';

export function NotesPad() {
  const notes = useData((d) => d.notes);
  return (
    <textarea
      dir="auto"
      class="notes-pad"
      spellcheck={false}
      placeholder={localize('Catatan cepat… tersimpan otomatis di perangkat ini.')}
      value={typeof notes === 'string' ? notes : ''}
      onInput={(e) => dataStore.set({ notes: e.currentTarget.value })}
    />
  );
}
