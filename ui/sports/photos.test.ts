import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { connectBridge } from '../host/bridge';
import {
  loadMotoPhotos,
  loadThumb,
  pictureSource,
  riderPhoto,
  loadWikiThumbUrl,
  resetThumbs,
  storedThumb,
  thumbPrefix,
  thumbSquare,
  toMotoPhotos,
  wikiRid,
  type ThumbDeps,
} from './photos';
import { fakeWeb, fixture, fixtureJson, routeMotoIds } from './testWeb';

describe('portrait ids and sources', () => {
  it.each([
    ['https://en.wikipedia.org/wiki/Some_Driver#Career', 'wiki:Some_Driver'],
    ['http://en.wikipedia.org/wiki/Sergio_P%C3%A9rez', 'wiki:Sergio_P%C3%A9rez'],
    ['https://en.wikipedia.org/wiki/A?x=1', 'wiki:A'],
    ['https://en.wikipedia.org/wiki/', null],
    ['', null],
  ])('%s → %s', (url, rid) => expect(wikiRid(url)).toBe(rid));

  it('maps riders to their profile photos, skipping those without', () => {
    expect(toMotoPhotos(fixtureJson('motogp/riders.json'))).toEqual({
      'rid-93': 'https://resources.motogp.pulselive.com/photo-resources/2025/02/19/93-marc-marquez.png',
    });
  });

  it('keeps only https photo addresses, of riders and of encyclopedia pages', async () => {
    const photo = (id: string, main: unknown) => ({ id, current_career_step: { pictures: { profile: { main } } } });
    const addresses = ['http://127.0.0.1:8080/a.png', '//x.test/a.png', 'javascript:alert(1)', 'HTTPS://x.test/a.png', 7];
    expect(toMotoPhotos([...addresses.map((a, i) => photo(`r${i}`, a)), photo('ok', 'https://x.test/ok.png')])).toEqual({
      ok: 'https://x.test/ok.png',
    });
    const web = fakeWeb();
    web.route('/page/summary/Local', JSON.stringify({ thumbnail: { source: 'http://127.0.0.1:9/admin' } }));
    expect(await loadWikiThumbUrl('wiki:Local')).toBeNull();
  });

  it('keeps a rider id named like what every object inherits as an ordinary id', () => {
    const photo = (id: string) => ({ id, current_career_step: { pictures: { profile: { main: `https://x.test/${id}.png` } } } });
    const map = toMotoPhotos([photo('__proto__'), photo('r1')]);
    expect(riderPhoto(map, '__proto__')).toBe('https://x.test/__proto__.png');
    expect(riderPhoto(map, 'r1')).toBe('https://x.test/r1.png');
    expect(riderPhoto(map, 'constructor')).toBeNull();
    expect(riderPhoto(map, 'toString')).toBeNull();
    expect(riderPhoto(null, 'r1')).toBeNull();
  });

  it('asks for the rider list of the season year and the page summary by its slug as it stood', async () => {
    const web = fakeWeb();
    routeMotoIds(web);
    web.route('/riders', fixture('motogp/riders.json'));
    web.route('/page/summary/', fixture('wikipedia/summary.json'));
    await loadMotoPhotos();
    expect(await loadWikiThumbUrl('wiki:Sergio_P%C3%A9rez')).toMatch(/^https:\/\/upload\.wikimedia\.org\//);
    expect(web.urls.slice(2)).toEqual([
      'https://api.motogp.pulselive.com/motogp/v1/riders?seasonYear=2025',
      'https://en.wikipedia.org/api/rest_v1/page/summary/Sergio_P%C3%A9rez',
    ]);
  });
});

describe('thumbnails', () => {
  it.each([
    ['full', { x: 270, y: 0, side: 460 }],
    ['wiki', { x: 0, y: 0, side: 1000 }],
  ] as const)('cuts a 1000 × 1500 photo in mode %s', (mode, square) => {
    expect(thumbSquare(1000, 1500, mode)).toEqual(square);
  });

  let running = 0;
  let most = 0;
  const finish: (() => void)[] = [];
  let exported: string[] = [];
  const deps = (answer: (type: string) => string, failLoad = (_: string) => false): ThumbDeps => ({
    loadImage: (url) =>
      new Promise((resolve, reject) => {
        running++;
        most = Math.max(most, running);
        finish.push(() => {
          running--;
          if (failLoad(url)) reject(new Error('load'));
          else resolve({ width: 1000, height: 1500, source: {} as CanvasImageSource });
        });
      }),
    canvas: () => ({
      getContext: () => ({ fillRect() {}, drawImage() {}, fillStyle: '' }) as unknown as CanvasRenderingContext2D,
      toDataURL: (type) => {
        exported.push(type);
        return answer(type);
      },
    }),
  });
  const flush = async () => {
    while (finish.length) {
      finish.shift()?.();
      await Promise.resolve();
      await new Promise((r) => setTimeout(r, 0));
    }
  };

  beforeEach(() => {
    running = 0;
    most = 0;
    exported = [];
    finish.length = 0;
  });
  afterEach(() => resetThumbs());

  it('runs at most two jobs, and stores JPEG when the canvas answers PNG for WebP', async () => {
    const web = fakeWeb();
    resetThumbs(deps((type) => (type === 'image/jpeg' ? 'data:image/jpeg;base64,AA' : 'data:image/png;base64,BB')));
    const urls = [1, 2, 3, 4, 5].map((i) => `http://img.test/${i}.png`);
    const all = Promise.all(urls.map((u) => loadThumb(u, 'full')));
    await flush();
    expect(await all).toEqual(urls.map(() => 'data:image/jpeg;base64,AA'));
    expect(most).toBe(2);
    expect(exported.slice(0, 2)).toEqual(['image/webp', 'image/jpeg']);
    expect(web.storage.data.get(thumbPrefix + urls[0])).toBe('data:image/jpeg;base64,AA');
    // Stored: the next request needs no job.
    resetThumbs(deps(() => 'unused'));
    expect(await loadThumb(urls[0] ?? '', 'full')).toBe('data:image/jpeg;base64,AA');
    expect(most).toBe(2);
  });

  it('keeps a WebP answer as it came', async () => {
    fakeWeb();
    resetThumbs(deps(() => 'data:image/webp;base64,CC'));
    const p = loadThumb('http://img.test/a.png', 'wiki');
    await flush();
    expect(await p).toBe('data:image/webp;base64,CC');
    expect(exported).toEqual(['image/webp']);
  });

  it('answers the source address when the export throws, and null for a failed load, never retried', async () => {
    const web = fakeWeb();
    resetThumbs(
      deps(
        () => {
          throw new DOMException('tainted', 'SecurityError');
        },
        (url) => url.includes('broken'),
      ),
    );
    const tainted = loadThumb('http://img.test/t.png', 'full');
    const broken = loadThumb('http://img.test/broken.png', 'full');
    await flush();
    expect(await tainted).toBe('http://img.test/t.png');
    expect(await broken).toBeNull();
    expect(await loadThumb('http://img.test/broken.png', 'full')).toBeNull();
    expect(finish).toHaveLength(0);
    expect([...web.storage.data.keys()]).toEqual([]);
  });
});

describe('where a portrait is loaded from', () => {
  afterEach(() => connectBridge({}));

  it('in the program, only the host download of the picture as a data address', async () => {
    const web = fakeWeb();
    const asked: string[] = [];
    web.bridge.answer('fetch_picture', ({ url }) => {
      asked.push(url);
      if (url.includes('huge')) throw new Error('gambar terlalu besar (20000 × 20000 piksel)');
      return url.includes('text') ? 'http://127.0.0.1:9/x.png' : 'data:image/png;base64,iVBOR';
    });
    await expect(pictureSource('https://x.test/a.png')).resolves.toBe('data:image/png;base64,iVBOR');
    await expect(pictureSource('https://x.test/huge.png')).rejects.toThrow('20000');
    await expect(pictureSource('https://x.test/text.png')).rejects.toThrow();
    expect(asked).toEqual(['https://x.test/a.png', 'https://x.test/huge.png', 'https://x.test/text.png']);
  });

  it('in the preview, the address itself when it is https', async () => {
    connectBridge({});
    await expect(pictureSource('https://x.test/a.png')).resolves.toBe('https://x.test/a.png');
    await expect(pictureSource('http://127.0.0.1:9/a.png')).rejects.toThrow();
  });

  it('shows a stored thumbnail only when it is a picture itself', () => {
    const web = fakeWeb();
    web.storage.data.set(thumbPrefix + 'https://x.test/a.png', 'data:image/jpeg;base64,AA');
    web.storage.data.set(thumbPrefix + 'https://x.test/b.png', 'http://127.0.0.1:9/b.png');
    expect(storedThumb('https://x.test/a.png')).toBe('data:image/jpeg;base64,AA');
    expect(storedThumb('https://x.test/b.png')).toBeNull();
  });

  it('shows what the image was made from when the canvas cannot export it', async () => {
    fakeWeb();
    resetThumbs({
      loadImage: () => Promise.resolve({ width: 10, height: 10, source: {} as CanvasImageSource, src: 'data:image/png;base64,AA' }),
      canvas: () => ({ getContext: () => null, toDataURL: () => '' }),
    });
    expect(await loadThumb('https://x.test/a.png', 'full')).toBe('data:image/png;base64,AA');
  });
});
