// Where the mascot looks: a shift of the pupils and a smaller one of the whole
// face, towards the pointer, full once the pointer is 70 px away.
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

export interface BlinkTimers {
  setTimeout(fn: () => void, ms: number): ReturnType<typeof setTimeout>;
  clearTimeout(id: ReturnType<typeof setTimeout>): void;
}

/**
 * Blinks `el` at random intervals of 2.2 to 6.4 s, now and then twice in a
 * row. Answers the stop; a second blink already under way may still finish.
 */
export function startBlinking(
  el: Element,
  random: () => number = Math.random,
  timers: BlinkTimers = globalThis,
): () => void {
  let next: ReturnType<typeof setTimeout> | undefined;
  let open: ReturnType<typeof setTimeout> | undefined;
  const schedule = () => {
    next = timers.setTimeout(blink, 2200 + random() * 4200);
  };
  const blink = () => {
    el.classList.add('blink');
    open = timers.setTimeout(() => el.classList.remove('blink'), 140);
    if (random() < 0.18) {
      timers.setTimeout(() => {
        el.classList.add('blink');
        timers.setTimeout(() => el.classList.remove('blink'), 120);
      }, 260);
    }
    schedule();
  };
  schedule();
  return () => {
    if (next !== undefined) timers.clearTimeout(next);
    if (open !== undefined) timers.clearTimeout(open);
  };
}
