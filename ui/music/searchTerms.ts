// What a lyrics search is asked for: players decorate titles and list guest
// artists in ways a lyrics catalogue does not, so both are trimmed first.

// A bracket group naming a guest or a release form, with the space before it.
// The letters may sit inside a longer word: "(Aftermath)" holds "ft".
const decoration = /\s*[([][^)\]]*(?:feat|ft|official|lyric|audio|video|remaster)[^)\]]*[)\]]/gi;
// A trailing " - Remastered 2011", " - Single Version", " - Live at …".
const releaseTail = /\s*-\s*(?:remaster|single|live)[\s\S]*$/i;

export function cleanTrackTitle(title: string): string {
  return title.replace(decoration, '').replace(releaseTail, '').trim();
}

/** The first of several credited artists. */
export function searchArtist(artist: string): string {
  return (artist.split(/[,&]/, 1)[0] ?? '').trim();
}
