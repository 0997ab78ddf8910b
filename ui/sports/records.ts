// The sports view's one setting, shown in the General tab.
export interface SportsSettings {
  sportsPhotos: boolean;
}

declare module '../state/records' {
  interface Settings extends SportsSettings {}
}
