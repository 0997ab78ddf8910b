// One vivid, bright colour from a cover, for the island's edge. The cover is
// drawn into a 16 × 16 sample, so the work is the same for any cover size.
export const sampleSide = 16;

const hex2 = (v: number) => Math.round(v).toString(16).padStart(2, '0');

/** The best-scoring pixel of RGBA data, or the average when every pixel is dark. */
export function pickColor(rgba: ArrayLike<number>): string {
  const count = Math.floor(rgba.length / 4);
  let sumR = 0;
  let sumG = 0;
  let sumB = 0;
  let best = -1;
  let pick: [number, number, number] | null = null;
  for (let i = 0; i < count * 4; i += 4) {
    const r = rgba[i] ?? 0;
    const g = rgba[i + 1] ?? 0;
    const b = rgba[i + 2] ?? 0;
    sumR += r;
    sumG += g;
    sumB += b;
    const max = Math.max(r, g, b);
    const min = Math.min(r, g, b);
    const saturation = max === 0 ? 0 : (max - min) / max;
    const score = saturation * 0.8 + (max / 255) * 0.2;
    if (max > 70 && score > best) {
      best = score;
      pick = [r, g, b];
    }
  }
  const [r, g, b] = pick ?? (count > 0 ? [sumR / count, sumG / count, sumB / count] : [0, 0, 0]);
  return `#${hex2(r)}${hex2(g)}${hex2(b)}`;
}

function loadImage(address: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.crossOrigin = 'anonymous';
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('cover did not load'));
    img.src = address;
  });
}

/** The cover's colour as "#rrggbb", or null for anything that cannot be read. */
export async function dominantColor(address: string): Promise<string | null> {
  try {
    const img = await loadImage(address);
    const canvas = document.createElement('canvas');
    canvas.width = sampleSide;
    canvas.height = sampleSide;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    if (!ctx) return null;
    ctx.drawImage(img, 0, 0, sampleSide, sampleSide);
    return pickColor(ctx.getImageData(0, 0, sampleSide, sampleSide).data);
  } catch {
    return null;
  }
}
