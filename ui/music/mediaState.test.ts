import { describe, expect, it } from 'vitest';
import { estimatePositionMs, mediaStep, playedShare, seekText, showsTrack, type MediaFields } from './mediaState';
import { songRecord } from './testTracks';

const track = songRecord;

const empty: MediaFields = { media: null, mediaAt: 0, art: null, artColor: null, lyrics: null };
const loading = (key: string) => ({ key, loading: true, lines: null, plain: null });

describe('mediaStep', () => {
  it('takes the first report as a track change with its cover and a lyrics search', () => {
    const rec = track({ art: 'data:image/png;base64,AA' });
    const step = mediaStep(empty, rec, 5000);
    expect(step.changed).toBe(true);
    expect(step.previous).toBeNull();
    expect(step.lyricsFor).toBe(rec);
    expect(step.patch).toEqual({
      media: rec,
      mediaAt: 5000,
      art: rec.art,
      artColor: null,
      lyrics: loading(rec.key),
    });
  });

  it('keeps the cover across reports of the same track, and takes a newer one without a change', () => {
    const first = { ...empty, media: track(), art: 'data:a', artColor: '#112233', lyrics: loading('Song|Artist|Album') };
    const same = mediaStep(first, track({ art: null, positionMs: 1900 }), 6000);
    expect(same.changed).toBe(false);
    expect(same.lyricsFor).toBeNull();
    expect(same.patch).toEqual({ media: track({ positionMs: 1900 }), mediaAt: 6000 });
    const newer = mediaStep(first, track({ art: 'data:b' }), 6000);
    expect(newer.changed).toBe(false);
    expect(newer.patch.art).toBe('data:b');
    expect('artColor' in newer.patch).toBe(false);
  });

  it('treats the first update repeating the start-up answer as no change', () => {
    const answer = track({ art: 'data:a' });
    const after = { ...empty, media: answer, art: 'data:a' };
    const step = mediaStep(after, { ...answer, art: null }, 7000);
    expect(step.changed).toBe(false);
    expect(step.lyricsFor).toBeNull();
  });

  it.each([
    ['the same cover keeps the colour', 'data:a', undefined],
    ['a different cover clears it', 'data:b', null],
    ['no cover clears it', null, null],
  ])('on a track change, %s', (_what, art, artColor) => {
    const state = { ...empty, media: track(), art: 'data:a', artColor: '#abcdef' };
    const step = mediaStep(state, track({ key: 'Next|Artist|Album', title: 'Next', art }), 1);
    expect(step.changed).toBe(true);
    expect(step.patch.art).toBe(art);
    expect(step.patch.artColor).toBe(artColor);
  });

  it.each([
    ['no session', track({ hasSession: false, key: '||', title: '' })],
    ['a session without a title', track({ key: '|Artist|', title: '' })],
  ])('drops lyrics and cover for %s', (_what, rec) => {
    const state = { ...empty, media: track(), art: 'data:a', artColor: '#abcdef', lyrics: loading('x') };
    const step = mediaStep(state, rec, 1);
    expect(step.lyricsFor).toBeNull();
    expect(step.patch).toMatchObject({ art: null, artColor: null, lyrics: null, media: rec });
  });
});

describe('position', () => {
  it('moves on while playing and stands still while paused', () => {
    expect(estimatePositionMs(track({ positionMs: 38_000 }), 1000, 3500)).toBe(40_500);
    expect(estimatePositionMs(track({ positionMs: 38_000, playing: false }), 1000, 3500)).toBe(38_000);
  });

  it.each([
    [50_000, 200_000, 0.25],
    [250_000, 200_000, 1],
    [-5, 200_000, 0],
    [10_000, 0, 0],
  ])('share of %s in %s is %s', (pos, dur, share) => expect(playedShare(pos, dur)).toBe(share));

  it.each([
    [null, false],
    [track(), true],
    [track({ title: '' }), false],
    [track({ hasSession: false }), false],
  ])('shows a track: %#', (media, shown) => expect(showsTrack(media)).toBe(shown));
});

describe('seekText', () => {
  const fmt = (s: number) => `${Math.round(s)}s`;
  it.each([
    [38_000, 243_000, { fill: (38 / 243) * 100, elapsed: '38s', total: '243s' }],
    [300_000, 243_000, { fill: 100, elapsed: '300s', total: '243s' }],
    [12_000, 0, { fill: 0, elapsed: '12s', total: '--:--' }],
  ])('at %s of %s', (pos, dur, text) => expect(seekText(pos, dur, fmt)).toEqual(text));
});
