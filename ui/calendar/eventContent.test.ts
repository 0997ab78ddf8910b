import { describe, expect, it } from 'vitest';
import { meetingDomains, meetingLinkPattern } from './eventContent';

describe('meeting links', () => {
  it.each(meetingDomains.map((d, i) => [d, [
    'https://us02web.zoom.us/j/8123?pwd=x',
    'https://company.zoomgov.com/j/161',
    'https://meet.google.com/abc-defg-hij',
    'https://teams.microsoft.com/l/meetup-join/19%3ameeting',
    'https://teams.live.com/meet/9312',
    'https://acme.my.webex.com/meet/pr123',
    'https://whereby.com/standup',
    'https://global.gotomeeting.com/join/123456789',
    'https://discord.gg/AbCd12',
  ][i]!]))('meetingLinkPattern finds %s', (_, url) => {
    expect(`Agenda (${url}) "next"`.match(meetingLinkPattern)?.[0]).toBe(url);
    expect(url.toUpperCase().match(meetingLinkPattern)?.[0]).toBe(url.toUpperCase());
  });

  it.each(['https://zoom.us', 'https://notzoom.us/j/1', 'https://zoom.us.example.test/j/1', 'ftp://zoom.us/j/1'])(
    'meetingLinkPattern leaves %s alone',
    (text) => expect(meetingLinkPattern.test(text)).toBe(false),
  );
});
