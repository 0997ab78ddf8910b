// The launcher deck's editor rules and choices.
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import type { DeckButton, DeckKind } from '../state/records';

export interface DeckKindInfo {
  id: DeckKind;
  label: string;
  placeholder: string;
  help: string;
}

/** The kinds the editor offers, in the page language; `open` and `cmd` name the platform's own programs. */
export function deckKinds(): DeckKindInfo[] {
  const platform = platformDefaults();
  const texts = platform.texts;
  return [
    {
      id: 'keys',
      label: localize('Tombol'),
      placeholder: 'ctrl+shift+s  ·  win+d  ·  playpause',
      help: localize(
        'Kombinasi tombol dikirim ke aplikasi yang aktif sebelumnya. Tombol media (playpause, next, prev, mute, volumeup, volumedown) tidak butuh fokus.',
      ),
    },
    {
      id: 'open',
      label: localize('Buka app/file'),
      placeholder: localize(texts.deckOpenPlaceholder),
      help: localize(texts.deckOpenHelp),
    },
    {
      id: 'url',
      label: 'Link',
      placeholder: 'https://…',
      help: localize('Membuka alamat web di browser bawaan.'),
    },
    { id: 'cmd', label: localize('Perintah'), placeholder: platform.deckCmdPlaceholder, help: localize(texts.deckCmdHelp) },
    {
      id: 'paste',
      label: localize('Tempel teks'),
      placeholder: localize('Teks yang ingin ditempel (mis. template balasan)'),
      help: localize('Menyalin teks ke clipboard lalu menekan Ctrl+V di aplikasi yang aktif sebelumnya.'),
    },
  ];
}

export function newDeckButton(id: string): DeckButton {
  return { id, label: '', icon: 'bolt', kind: 'keys', value: '' };
}

/**
 * The deck after saving `copy`, or null while its label or value is blank.
 * The copy is kept exactly as typed: a command's own spaces may matter.
 */
export function saveDeckButton(deck: readonly DeckButton[], copy: DeckButton): DeckButton[] | null {
  if (copy.label.trim() === '' || copy.value.trim() === '') return null;
  const at = deck.findIndex((b) => b.id === copy.id);
  return at < 0 ? [...deck, copy] : deck.map((b, i) => (i === at ? copy : b));
}

export function removeDeckButton(deck: readonly DeckButton[], id: string): DeckButton[] {
  return deck.filter((b) => b.id !== id);
}
