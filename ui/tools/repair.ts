// The tools' stored lists made usable and held to their writers' caps. Each
// entry is kept while what it is still holds; other fields are mended.
import type { DeckButton, Settings, UserData } from '../state/records';
import {
  changedFields,
  freshId,
  isBool,
  isFilledText,
  isFiniteNumber,
  isText,
  mendList,
  repairCounter,
  type EntryShape,
} from '../state/repair';
import { shelfLimit, shelfName, unpinnedClipLimit } from './clipShelf';
import type { ClipEntry, ShelfItem } from './records';

/** A clip is its text; a missing time reads as the epoch, a pin that is no flag as none. */
export const clipShape: EntryShape = {
  needs: { text: isText },
  fills: { at: [isFiniteNumber, () => 0] },
  may: { pinned: isBool },
};

/** A shelf item is its path; a missing name is the path's last part, a missing time the epoch. */
export const shelfShape: EntryShape = {
  needs: { path: isFilledText },
  fills: { name: [isText, (e) => shelfName(e.path as string)], addedAt: [isFiniteNumber, () => 0] },
};

/** What the deck's editor gives a new button. */
export const defaultDeckIcon = 'bolt';

/**
 * A deck button is what it runs: a kind and a value. A missing id, label or
 * icon takes a default (a made-up id, the value, the editor's own icon).
 */
export const deckShape: EntryShape = {
  unique: 'id',
  needs: { kind: isFilledText, value: isText },
  fills: {
    id: [isText, freshId],
    label: [isText, (e) => e.value],
    icon: [isFilledText, () => defaultDeckIcon],
  },
};

/** The clips as the history keeps them: every pinned one, and the newest unpinned ones up to the history's own cap. */
function keptClips(clips: ClipEntry[]): ClipEntry[] {
  // A copy keeps the cap's older unpinned entries besides the one it adds.
  let unpinned = 0;
  const kept = clips.filter((c) => c.pinned === true || ++unpinned <= unpinnedClipLimit + 1);
  return kept.length === clips.length ? clips : kept;
}

/** The stored lists mended and held to the caps their writers keep, and the glass count; only the fields that changed. */
export function repairToolsData(loaded: UserData, defaults: UserData): Partial<UserData> {
  const shelf = mendList<ShelfItem>(loaded.shelf, shelfShape);
  return changedFields(loaded, {
    clips: keptClips(mendList<ClipEntry>(loaded.clips, clipShape)),
    shelf: shelf.length > shelfLimit ? shelf.slice(0, shelfLimit) : shelf,
    water: repairCounter(loaded.water, 'count', defaults.water),
  });
}

/** Deck buttons mended (see `deckShape`). */
export function repairToolsSettings(loaded: Settings): Partial<Settings> {
  return changedFields(loaded, { deck: mendList<DeckButton>(loaded.deck, deckShape) });
}
