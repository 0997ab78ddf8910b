// Where the mascot looks: a shift of the pupils and a smaller one of the whole
// face, towards the pointer, full once the pointer is 70 px away.
import { after } from '../kit/timers';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Gaze {
  px: number;
  py: number;
  hx: number;
  hy: number;
}

export const fullStrengthPx = 70;

/** Null while the drawing is not laid out. */
export function gaze(box: Box, x: number, y: number): Gaze | null {
  if (box.width === 0) return null;
  // A little below the centre: the eyes' height in the drawing.
  const dx = x - (box.left + box.width / 2);
  const dy = y - (box.top + 0.56 * box.height);
  const d = Math.hypot(dx, dy) || 1;
  const s = Math.min(1, d / fullStrengthPx);
  const ux = dx / d;
  const uy = dy / d;
  return { px: ux * s * 4.4, py: uy * s * 3.4, hx: ux * s * 1.4, hy: uy * s * 1.1 };
}

/**
 * The shift of the pupils and of the face as transforms, in drawing units with two decimals. They
 * go on the two groups themselves rather than into custom properties on the drawing: the web
 * engine kept about 20 KiB for every changed custom property, so a pointer moving once a second
 * grew the page by more than a megabyte a minute.
 */
export function gazeTransforms(g: Gaze): { pupils: string; face: string } {
  const fmt = (n: number) => (Math.abs(n) < 0.005 ? '0.00' : n.toFixed(2));
  return {
    pupils: `translate(${fmt(g.px)}px, ${fmt(g.py)}px)`,
    face: `translate(${fmt(g.hx)}px, ${fmt(g.hy)}px)`,
  };
}

/**
 * Blinks `el` at random intervals of 2.2 to 6.4 s, now and then twice in a
 * row. Answers the stop; a second blink already under way may still finish.
 */
export function startBlinking(el: Element, random: () => number = Math.random): () => void {
  let next: (() => void) | undefined;
  let open: (() => void) | undefined;
  const schedule = () => {
    next = after(2200 + random() * 4200, blink);
  };
  const blink = () => {
    el.classList.add('blink');
    open = after(140, () => el.classList.remove('blink'));
    if (random() < 0.18) {
      after(260, () => {
        el.classList.add('blink');
        after(120, () => el.classList.remove('blink'));
      });
    }
    schedule();
  };
  schedule();
  return () => {
    next?.();
    open?.();
  };
}
