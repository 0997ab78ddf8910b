// Desktop notifications: the switch, privacy, muted apps and the kept list.
import type { NotifStatus } from '../host/contract';

export interface NotifSettings {
  enabled: boolean;
  hideContent: boolean;
  muted: string[];
}

export interface NotifEntry {
  id: string;
  app: string;
  title: string;
  text: string;
  ts: number;
}

export interface NotifPart {
  notif: NotifSettings;
}

export interface NotifData {
  notifs: NotifEntry[];
}

export interface NotifUi {
  notifStatus: NotifStatus | 'off';
}

declare module '../state/records' {
  interface Settings extends NotifPart {}
  interface UserData extends NotifData {}
  interface UiState extends NotifUi {}
}
