// The tools: water reminders, the deck, clipboard history, the shelf and notes.
import type { DayCount, DeckButton } from '../state/records';

export interface WaterSettings {
  enabled: boolean;
  everyMin: number;
  goal: number;
}

export interface ClipEntry {
  text: string;
  at: number;
  pinned?: boolean;
}

export interface ShelfItem {
  path: string;
  name: string;
  addedAt: number;
}

export interface ToolsPart {
  water: WaterSettings;
  deck: DeckButton[];
}

export interface ToolsData {
  notes: string;
  clips: ClipEntry[];
  shelf: ShelfItem[];
  water: DayCount;
}

export interface ToolsUi {
  toolsTab: string;
}

declare module '../state/records' {
  interface Settings extends ToolsPart {}
  interface UserData extends ToolsData {}
  interface UiState extends ToolsUi {}
}
