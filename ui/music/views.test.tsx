import { render, type ComponentChild } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import type { MediaInfo } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { freshPage } from '../app/testSupport';
import { mediaStore } from '../state/live';
import type { LyricsState } from '../state/records';
import { settingsStore, uiStore } from '../state/stores';
import { MusicCard } from './MusicCard';
import { MusicSlot } from './MusicSlot';
import { MusicView } from './MusicView';
import { songRecord } from './testTracks';

const song = (over: Partial<MediaInfo> = {}) => songRecord({ positionMs: 38_000, durationMs: 243_000, ...over });

const timed = (lines: [number, string][], key = 'Song|Artist|Album'): LyricsState => ({
  key,
  loading: false,
  lines: lines.map(([t, text]) => ({ t, text })),
  plain: null,
});

let root: HTMLElement;
let host: MockBridge;
const $ = (sel: string) => root.querySelector(sel) as HTMLElement;
const $$ = (sel: string) => [...root.querySelectorAll(sel)] as HTMLElement[];
function click(el: Element, init: MouseEventInit = {}): void {
  act(() => void el.dispatchEvent(new MouseEvent('click', { bubbles: true, ...init })));
}

function show(node: ComponentChild, media: MediaInfo | null, lyrics: LyricsState | null = null) {
  act(() => mediaStore.set({ media, mediaAt: Date.now(), lyrics }));
  act(() => render(node, root));
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date(2025, 0, 6, 9, 0, 0));
  host = createMockBridge('linux');
  freshPage('en', () => null, { __NIMBARA__: host });
  root = document.createElement('div');
  document.body.append(root);
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.useRealTimers();
  connectBridge({});
});

describe('MusicCard', () => {
  it('says no music is playing for no session and for a session without a title', () => {
    show(<MusicCard />, null);
    expect($('.b-music').textContent).toBe('No music playing');
    show(<MusicCard />, song({ title: '' }));
    expect($('.b-music').textContent).toBe('No music playing');
  });

  it('shows the track, drives the player without opening the view, and opens it on a click elsewhere', async () => {
    show(<MusicCard />, song({ artist: '' }));
    expect($('.mc-txt b').textContent).toBe('Song');
    expect($('.mc-sub').textContent).toBe('Player');
    expect($('.mc .art svg')).not.toBeNull();
    for (const label of ['Previous', 'Play / pause', 'Next']) click($(`button[aria-label="${label}"]`));
    await act(async () => {});
    expect(host.calls.map((c) => c.args)).toEqual([{ action: 'prev' }, { action: 'toggle' }, { action: 'next' }]);
    expect(uiStore.get().view).not.toBe('music');
    click($('.mc-txt'));
    expect(uiStore.get().view).toBe('music');
  });

  it('fills the bar with the estimate every second, never past the end', () => {
    show(<MusicCard />, song({ positionMs: 121_500 }));
    expect($('.bar i').style.width).toBe('50%');
    act(() => void vi.advanceTimersByTime(200_000));
    expect($('.bar i').style.width).toBe('100%');
  });
});

describe('MusicView', () => {
  const elapsed = () => $('.seek-t span').textContent;

  it('shows the two-line hint without a track', () => {
    show(<MusicView />, song({ hasSession: false }));
    expect($('.empty').textContent).toContain('Play music in Spotify');
    expect($('.empty').textContent).toContain('synced lyrics will show up here.');
  });

  it('moves the time every 250 ms while playing and holds it while paused', () => {
    show(<MusicView />, song());
    expect(elapsed()).toBe('00:38');
    act(() => void vi.advanceTimersByTime(2000));
    expect(elapsed()).toBe('00:40');
    show(<MusicView />, song({ playing: false }));
    act(() => void vi.advanceTimersByTime(5000));
    expect(elapsed()).toBe('00:38');
    expect($('.music-small').textContent).toBe('Album · Player');
  });

  it('seeks where the seek area is clicked, and not at all without a length', async () => {
    show(<MusicView />, song());
    vi.spyOn($('.seek'), 'getBoundingClientRect').mockReturnValue({ left: 100, width: 200 } as DOMRect);
    click($('.seek .bar'), { clientX: 150 });
    await act(async () => {});
    expect(host.calls).toEqual([{ cmd: 'media_seek', args: { positionMs: 60_750 } }]);

    show(<MusicView />, song({ durationMs: 0 }));
    expect($$('.seek-t span').map((s) => s.textContent)).toEqual(['00:38', '--:--']);
    expect($('.seek .bar i').style.width).toBe('0%');
    click($('.seek .bar'), { clientX: 150 });
    await act(async () => {});
    expect(host.calls).toHaveLength(1);
  });

  it('lights the sung line, marks earlier ones, shows ♪ for an empty one and seeks on a click', async () => {
    show(
      <MusicView />,
      song({ positionMs: 11_900 }),
      timed([
        [0.02, 'first'],
        [6, ''],
        [12, 'third'],
        [18, 'fourth'],
      ]),
    );
    expect($('.ly-head').textContent).toContain('Synced lyrics · LRCLIB');
    expect($$('.ly').map((p) => p.className)).toEqual(['ly past', 'ly past', 'ly on', 'ly']);
    expect($$('.ly')[1]?.textContent).toBe('♪');
    click($$('.ly')[0] as HTMLElement);
    click($$('.ly')[3] as HTMLElement);
    await act(async () => {});
    expect(host.calls.map((c) => c.args)).toEqual([{ positionMs: 0 }, { positionMs: 17_950 }]);
  });

  it('draws only the lines near the sung one, and moves them along as the song goes on', () => {
    const lines = (start: number) => timed(Array.from({ length: 2000 }, (_, i): [number, string] => [start + i, `line ${i}`]));
    const many = lines(0);
    show(<MusicView />, song({ positionMs: 1_000_000, playing: false }), many);
    const drawn = () => $$('.ly').map((p) => p.textContent);
    expect(drawn()).toHaveLength(81);
    expect([drawn()[0], $('.ly.on').textContent, drawn().at(-1)]).toEqual(['line 960', 'line 1000', 'line 1040']);
    show(<MusicView />, song({ positionMs: 1_999_000, playing: false }), many);
    expect([drawn().length, drawn()[0], $('.ly.on').textContent, drawn().at(-1)]).toEqual([81, 'line 1919', 'line 1999', 'line 1999']);
    show(<MusicView />, song({ positionMs: 0, playing: false }), lines(5));
    expect([drawn().length, drawn()[0], $('.ly.on')]).toEqual([81, 'line 0', null]);
  });

  it('moves lines earlier or later in half seconds, back to 0 for a new track', () => {
    show(<MusicView />, song({ positionMs: 10_900, playing: false }), timed([[12, 'a']]));
    const offset = () => $('.ly-offset .num').textContent;
    expect(offset()).toBe('+0.0s');
    expect($('.ly.on')).toBeNull();
    click($('button[title="Lyrics earlier"]'));
    click($('button[title="Lyrics earlier"]'));
    expect(offset()).toBe('+1.0s');
    expect($('.ly.on')?.textContent).toBe('a');
    for (let i = 0; i < 3; i++) click($('button[title="Lyrics later"]'));
    expect(offset()).toBe('-0.5s');
    click($('button[title="Lyrics earlier"]'));
    show(<MusicView />, song({ key: 'Other|Artist|Album', title: 'Other' }), timed([[12, 'a']], 'Other|Artist|Album'));
    expect(offset()).toBe('+0.0s');
  });

  it.each([
    ['loading', { key: 'Song|Artist|Album', loading: true, lines: null, plain: null }, 'Looking for lyrics…', 0],
    ['plain text', { key: 'Song|Artist|Album', loading: false, lines: null, plain: 'one\n\ntwo' }, 'Lyrics (unsynced)', 3],
    ['plain text of 10,000 lines', { key: 'Song|Artist|Album', loading: false, lines: null, plain: 'x\n'.repeat(10_000) }, 'Lyrics (unsynced)', 2000],
    ['nothing', { key: 'Song|Artist|Album', loading: false, lines: null, plain: null }, '', 0],
  ])('shows %s', (what, lyrics, header, lines) => {
    show(<MusicView />, song(), lyrics);
    expect($('.ly-head').textContent).toBe(header);
    expect($('.ly-offset')).toBeNull();
    expect($$('.ly.plain')).toHaveLength(lines);
    if (what === 'plain text') expect($$('.ly.plain')[1]?.textContent).toBe('\u00a0');
    if (what === 'nothing') expect($('.lyrics .empty').textContent).toBe('No lyrics found for this song');
  });
});

describe('MusicSlot', () => {
  const lines = timed([
    [30, 'earlier words'],
    [38, ''],
    [40, 'sung now'],
  ]);

  it.each([
    ['the sung line while playing', song({ positionMs: 39_850 }), true, 'sung now'],
    ['title and artist during an empty line', song({ positionMs: 38_500 }), true, 'Song · Artist'],
    ['title and artist before the first line', song({ positionMs: 1000 }), true, 'Song · Artist'],
    ['title and artist while paused', song({ positionMs: 41_000, playing: false }), true, 'Song · Artist'],
    ['title and artist with lyrics off', song({ positionMs: 41_000 }), false, 'Song · Artist'],
    ['the title alone without an artist', song({ positionMs: 1000, artist: '' }), true, 'Song'],
  ])('shows %s', (_what, media, lyricsInClosed, text) => {
    act(() => settingsStore.set({ lyricsInClosed }));
    show(<MusicSlot />, media, lines);
    expect($('.mtxt').textContent).toBe(text);
    expect($('.eq').classList.contains('on')).toBe(media.playing);
  });

  it('brings the next line 0.2 s early and shows the cover', () => {
    act(() => mediaStore.set({ art: 'data:image/png;base64,AA' }));
    show(<MusicSlot />, song({ positionMs: 29_700 }), lines);
    expect($('.mtxt').textContent).toBe('Song · Artist');
    expect($('.art-s').style.backgroundImage).toContain('data:image/png;base64,AA');
    act(() => void vi.advanceTimersByTime(300));
    expect($('.lyric').textContent).toBe('earlier words');
  });
});
