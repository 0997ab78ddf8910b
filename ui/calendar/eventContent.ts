// What an event's occurrences show: its uid, title, place and the address of
// an online meeting found in its text.
import { first, unescapeText, type PropertyMap } from './icalLines';

// The services' own domains: Zoom, Zoom for Government, Google Meet, Microsoft
// Teams (business and consumer), Webex, Whereby, GoToMeeting, Discord invites.
export const meetingDomains = [
  'zoom.us',
  'zoomgov.com',
  'meet.google.com',
  'teams.microsoft.com',
  'teams.live.com',
  'webex.com',
  'whereby.com',
  'gotomeeting.com',
  'discord.gg',
] as const;

export const meetingLinkPattern = new RegExp(
  `https?://(?:[a-z0-9_-]+\\.)*(?:${meetingDomains.map((d) => d.replace(/\./g, '\\.')).join('|')})/[^\\s"<>\\\\)]+`,
  'i',
);

function findLink(texts: readonly (string | undefined)[]): string | undefined {
  for (const text of texts) {
    const m = text === undefined ? null : meetingLinkPattern.exec(text);
    if (m) return m[0];
  }
  return undefined;
}

/** What an occurrence shows. */
export interface Content {
  uid: string;
  title: string;
  location: string | undefined;
  link: string | undefined;
}

export function contentOf(props: PropertyMap, start: { utc: number }): Content {
  const summary = first(props, 'SUMMARY');
  const title = summary ? unescapeText(summary.value) : '(tanpa judul)';
  const location = unescapeText(first(props, 'LOCATION')?.value ?? '') || undefined;
  const description = unescapeText(first(props, 'DESCRIPTION')?.value ?? '');
  const link = findLink([first(props, 'X-GOOGLE-CONFERENCE')?.value, first(props, 'URL')?.value, location, description]);
  const uid = first(props, 'UID')?.value ?? `${title}-${start.utc}`;
  return { uid, title, location, link };
}

export function isCancelled(props: PropertyMap): boolean {
  return first(props, 'STATUS')?.value.toUpperCase() === 'CANCELLED';
}
