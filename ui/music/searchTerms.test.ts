import { describe, expect, it } from 'vitest';
import { cleanTrackTitle, searchArtist } from './searchTerms';

describe('cleanTrackTitle', () => {
  it.each([
    ['Song Name (feat. Guest) - Remastered 2011', 'Song Name'],
    ['Song Name (Aftermath)', 'Song Name'],
    ['Song Name [Official Music Video]', 'Song Name'],
    ['Song Name (Lyrics)', 'Song Name'],
    ['Song Name (FT. Someone] tail', 'Song Name tail'],
    ['Song Name (Acoustic)', 'Song Name (Acoustic)'],
    ['Song Name - live at the Hall', 'Song Name'],
    ['Song Name-Single Version', 'Song Name'],
    ['Song Name - Radio Edit', 'Song Name - Radio Edit'],
    ['Song Name - Liverpool Mix', 'Song Name'],
    ['  Song Name  ', 'Song Name'],
    ['Hey (Remix) (Official Audio) (feat. A)', 'Hey (Remix)'],
    ['', ''],
  ])('%j → %j', (title, cleaned) => expect(cleanTrackTitle(title)).toBe(cleaned));
});

describe('searchArtist', () => {
  it.each([
    ['Alpha, Beta & Gamma', 'Alpha'],
    ['Alpha & Beta, Gamma', 'Alpha'],
    ['  Solo  ', 'Solo'],
    ['', ''],
  ])('%j → %j', (artist, first) => expect(searchArtist(artist)).toBe(first));
});
