// Rider and driver portraits: where the photos come from, and small square
// thumbnails cut from them once and kept in storage.
import { invokeStrict, isDesktop } from '../host/bridge';
import { cachePrefixes, storeCached } from '../state/caches';
import { cached, getJSONWithRetry } from './load';
import { motoGpBase, query, wikipediaBase } from './hosts';
import { loadMotoIds } from './motogp';
import { list, obj, text } from './read';
import { isHttpsAddress, isPhotoAddress, isPhotoMap } from './shapes';

export const thumbPrefix = cachePrefixes.thumbs;
const side = 96;

/** "wiki:" + the page slug of an encyclopedia address, as it stood; null without one. */
export function wikiRid(url: string): string | null {
  const m = /\/wiki\/([^/?#]+)/.exec(url);
  return m?.[1] ? 'wiki:' + m[1] : null;
}

export function loadWikiThumbUrl(rid: string): Promise<string | null> {
  const slug = rid.replace(/^wiki:/, '');
  return cached(
    'wiki:' + slug,
    async () => {
      const answer = await getJSONWithRetry(`${wikipediaBase}/api/rest_v1/page/summary/${slug}`);
      const source = text(obj(obj(answer).thumbnail).source);
      return isHttpsAddress(source) ? source : null;
    },
    86_400_000,
    undefined,
    isPhotoAddress,
  );
}

export function toMotoPhotos(riders: unknown): Record<string, string> {
  const pairs: [string, string][] = [];
  for (const raw of list(riders)) {
    const r = obj(raw);
    const photo = text(obj(obj(obj(obj(r.current_career_step).pictures).profile)).main);
    const id = text(r.id);
    if (id && isHttpsAddress(photo)) pairs.push([id, photo]);
  }
  // Made from entries, so an id such as "__proto__" is a key like any other.
  return Object.fromEntries(pairs);
}

/** A rider's photo address in the map; ids are the service's text, so only the map's own texts count. */
export function riderPhoto(map: Readonly<Record<string, unknown>> | null, rid: string): string | null {
  const photo = map && Object.hasOwn(map, rid) ? map[rid] : null;
  return typeof photo === 'string' ? photo : null;
}

export function loadMotoPhotos(): Promise<Record<string, string>> {
  return cached(
    'mgp:photos',
    async () => {
      const ids = await loadMotoIds();
      return toMotoPhotos(await getJSONWithRetry(`${motoGpBase}/riders` + query([['seasonYear', ids.year]])));
    },
    43_200_000,
    undefined,
    isPhotoMap,
  );
}

let motoPhotos: Record<string, string> | null = null;
let motoPhotosLoad: Promise<Record<string, string>> | null = null;

/** The page's rider-photo map once it arrived. */
export function knownMotoPhotos(): Record<string, string> | null {
  return motoPhotos;
}

/** The one rider-photo map of the page; a failure lets the next portrait try again. */
export function motoPhotoMap(): Promise<Record<string, string>> {
  if (motoPhotos) return Promise.resolve(motoPhotos);
  motoPhotosLoad ??= loadMotoPhotos().then(
    (map) => (motoPhotos = map),
    (err: unknown) => {
      motoPhotosLoad = null;
      throw err;
    },
  );
  return motoPhotosLoad;
}

export type ThumbMode = 'full' | 'wiki';

/** The square cut from a W × H photo: top-centred, a body shot's face in "full". */
export function thumbSquare(w: number, h: number, mode: ThumbMode): { x: number; y: number; side: number } {
  const s = mode === 'full' ? Math.min(w * 0.46, h) : Math.min(w, h);
  return { x: (w - s) / 2, y: 0, side: s };
}

/** The thumbnail stored for `url`: only a picture's own `data:` address is shown, never an address to load. */
export function storedThumb(url: string): string | null {
  try {
    const stored = globalThis.localStorage?.getItem(thumbPrefix + url) ?? null;
    return stored?.startsWith('data:image/') ? stored : null;
  } catch {
    return null;
  }
}

/** What a thumbnail job needs from the page; tests hand in their own. */
export interface ThumbDeps {
  /** `src`: the address the image was made from, when not `url` itself. */
  loadImage(url: string): Promise<{ width: number; height: number; source: CanvasImageSource; src?: string }>;
  canvas(): { getContext(kind: '2d'): CanvasRenderingContext2D | null; toDataURL(type: string, q: number): string };
}

/**
 * What the page's image is made from: in the program, the host's download of
 * the photo as a `data:` address (its address and redirect rules, caps and
 * time-out, a picture whose size is bounded before anything decodes it); in the
 * preview, the address itself, https only.
 */
export async function pictureSource(url: string): Promise<string> {
  if (isDesktop) {
    const data = await invokeStrict('fetch_picture', { url });
    if (!data.startsWith('data:image/')) throw new Error('image');
    return data;
  }
  if (!isHttpsAddress(url)) throw new Error('image');
  return url;
}

const pageDeps: ThumbDeps = {
  loadImage: async (url) => {
    const src = await pictureSource(url);
    return new Promise((resolve, reject) => {
      const img = new Image();
      img.crossOrigin = 'anonymous';
      img.decoding = 'async';
      img.onload = () => resolve({ width: img.naturalWidth, height: img.naturalHeight, source: img, src });
      img.onerror = () => reject(new Error('image'));
      img.src = src;
    });
  },
  canvas: () => {
    const c = document.createElement('canvas');
    c.width = side;
    c.height = side;
    return c;
  },
};

let deps = pageDeps;
const jobs = new Map<string, Promise<string | null>>();
const queue: (() => void)[] = [];
let running = 0;

/** Tests only: other page parts, a clean job list and no rider-photo map. */
export function resetThumbs(next: ThumbDeps = pageDeps): void {
  deps = next;
  motoPhotos = null;
  motoPhotosLoad = null;
  jobs.clear();
  queue.length = 0;
  running = 0;
}

function encode(source: CanvasImageSource, w: number, h: number, mode: ThumbMode): string {
  const canvas = deps.canvas();
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error('no canvas');
  const sq = thumbSquare(w, h, mode);
  ctx.fillStyle = '#ffffff';
  ctx.fillRect(0, 0, side, side);
  ctx.drawImage(source, sq.x, sq.y, sq.side, sq.side, 0, 0, side, side);
  const webp = canvas.toDataURL('image/webp', 0.82);
  if (webp.startsWith('data:image/webp')) return webp;
  // Without a WebP encoder the canvas answers PNG, several times larger than
  // JPEG at this size; storage is shared with the settings, so take JPEG.
  return canvas.toDataURL('image/jpeg', 0.82);
}

async function job(url: string, mode: ThumbMode): Promise<string | null> {
  let img;
  try {
    img = await deps.loadImage(url);
  } catch {
    return null;
  }
  let data: string;
  try {
    data = encode(img.source, img.width, img.height, mode);
  } catch {
    // Shown as it was loaded: in the program the host's bounded copy, never the address again.
    return img.src ?? url;
  }
  // Shown this time even when not stored; made again after the next start.
  storeCached(thumbPrefix + url, data);
  return data;
}

function pump(): void {
  while (running < 2 && queue.length > 0) queue.shift()?.();
}

/** The stored thumbnail, else one made once per page load, at most two at a time. */
export function loadThumb(url: string, mode: ThumbMode): Promise<string | null> {
  const stored = storedThumb(url);
  if (stored) return Promise.resolve(stored);
  const known = jobs.get(url);
  if (known) return known;
  const p = new Promise<string | null>((resolve) => {
    queue.push(() => {
      running++;
      void job(url, mode).then((v) => {
        running--;
        resolve(v);
        pump();
      });
    });
  });
  jobs.set(url, p);
  pump();
  return p;
}
