import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { connectBridge } from '../host/bridge';
import type { MediaInfo } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { freshPage } from '../app/testSupport';
import { mediaStore } from '../state/live';
import type { FoundLyrics } from './lyrics';
import { mediaControl, mediaSeek } from './mediaControl';
import { applyMediaUpdate, setLyricsFinder } from './store';
import { songRecord } from './testTracks';

const track = (title: string, over: Partial<MediaInfo> = {}) =>
  songRecord({ title, positionMs: 0, durationMs: 180_000, ...over });

/** A lyrics service whose answers the test releases one by one. */
function pendingFinder() {
  const asked: { title: string; seconds: number; answer: (found: FoundLyrics) => void }[] = [];
  const finder = (title: string, _artist: string, _album: string, seconds: number) =>
    new Promise<FoundLyrics>((resolve) => asked.push({ title, seconds, answer: resolve }));
  return { asked, finder };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

let host: MockBridge;
let restore: () => void;
let service: ReturnType<typeof pendingFinder>;

beforeEach(() => {
  host = createMockBridge('linux');
  freshPage('en', () => null, { __NIMBARA__: host });
  service = pendingFinder();
  restore = setLyricsFinder(service.finder);
});

afterEach(() => {
  restore();
  connectBridge({});
});

describe('applyMediaUpdate', () => {
  it('searches once per track: the first update repeating the start-up answer is no change', async () => {
    applyMediaUpdate(track('One', { art: 'data:image/png;base64,AA', durationMs: 243_000 }));
    applyMediaUpdate(track('One', { positionMs: 900 }));
    expect(service.asked.map((a) => [a.title, a.seconds])).toEqual([['One', 243]]);
    expect(mediaStore.get().art).toBe('data:image/png;base64,AA');
    expect(mediaStore.get().lyrics).toEqual({ key: 'One|Artist|Album', loading: true, lines: null, plain: null });
    service.asked[0]?.answer({ lines: [{ t: 1, text: 'a' }], plain: 'a' });
    await settle();
    expect(mediaStore.get().lyrics).toEqual({
      key: 'One|Artist|Album',
      loading: false,
      lines: [{ t: 1, text: 'a' }],
      plain: 'a',
    });
  });

  it('drops the answer for a track that is no longer current', async () => {
    applyMediaUpdate(track('One'));
    applyMediaUpdate(track('Two'));
    service.asked[0]?.answer({ lines: null, plain: 'old words' });
    await settle();
    expect(mediaStore.get().lyrics?.key).toBe('Two|Artist|Album');
    expect(mediaStore.get().lyrics?.loading).toBe(true);
    service.asked[1]?.answer({ lines: null, plain: 'new words' });
    await settle();
    expect(mediaStore.get().lyrics?.plain).toBe('new words');
  });

  it('drops lyrics and cover when the session ends, and ignores a record that is not one', () => {
    applyMediaUpdate(track('One', { art: 'data:a' }));
    applyMediaUpdate(null as unknown as MediaInfo);
    expect(mediaStore.get().media?.title).toBe('One');
    applyMediaUpdate(track('', { hasSession: false, key: '||' }));
    expect(mediaStore.get()).toMatchObject({ art: null, artColor: null, lyrics: null });
    expect(service.asked).toHaveLength(1);
  });
});

describe('commands', () => {
  it('sends the actions as given and seek positions as whole ms', async () => {
    await mediaControl('toggle');
    await mediaSeek(83_000.4);
    await mediaSeek(1234.5);
    await mediaSeek(Number.NaN);
    expect(host.calls).toEqual([
      { cmd: 'media_control', args: { action: 'toggle' } },
      { cmd: 'media_seek', args: { positionMs: 83_000 } },
      { cmd: 'media_seek', args: { positionMs: 1235 } },
      { cmd: 'media_seek', args: { positionMs: 0 } },
    ]);
  });
});
