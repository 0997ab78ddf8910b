// The small face at the closed island's left end: its eyes follow the pointer
// anywhere on the screen, it blinks now and then, and it bobs while music plays.
import { useLayoutEffect, useRef } from 'preact/hooks';
import { gaze, gazeTransforms, startBlinking } from './gaze';
import { whileVisible } from '../kit/pageVisibility';
import { subscribeCursor } from './pointerHub';
import './mascot.css';

const skin = '#FFF3DB';
const ink = '#2B1B14';

const hair =
  'M16.8 44 A36 36 0 0 1 83.2 44 C82 49 78 51 74 47 C70 43 65 43 62 48 C59 53 54 52 51 47 C48 42 43 42 40 48 C37 53 31 53 28 47 C25 43 20 42 16.8 44Z';
const tuft =
  'M45.5 25.5 C38.5 15 42.5 3.5 53.5 3.2 C62.5 3 68.5 9.4 65.2 16.2 C63.4 11.4 58.2 10.2 55.2 13 C52.8 15.4 54.6 19.4 58.6 20.8 C55.8 25.8 49.6 27.8 45.5 25.5Z';

function Eye({ cx }: { cx: number }) {
  return (
    <g class="nb-eye" style={{ transformOrigin: `${cx}px 66px` }}>
      <circle cx={cx} cy={66} r={5.8} fill={ink} />
      <circle cx={cx + 1.9} cy={63.9} r={1.8} fill={skin} />
    </g>
  );
}

export function Mascot({ playing = false, className = '' }: { playing?: boolean; className?: string }) {
  const ref = useRef<SVGSVGElement>(null);

  // A layout effect, so the face subscribes before the page's first requests go out.
  useLayoutEffect(() => {
    const el = ref.current;
    const face = el?.querySelector<SVGGElement>('.nb-face');
    const pupils = el?.querySelector<SVGGElement>('.nb-pupil');
    if (!el || !face || !pupils) return undefined;
    const unsubscribe = subscribeCursor(({ x, y }) => {
      const g = gaze(el.getBoundingClientRect(), x, y);
      if (!g) return;
      const shift = gazeTransforms(g);
      face.style.transform = shift.face;
      pupils.style.transform = shift.pupils;
    });
    // Nobody sees a blink while the page is hidden; eyes shut mid-blink open again.
    const stopBlinking = whileVisible(() => {
      const stop = startBlinking(el);
      return () => {
        stop();
        el.classList.remove('blink');
      };
    });
    return () => {
      unsubscribe();
      stopBlinking();
    };
  }, []);

  const cls = ['nb', playing && 'nb-playing', className].filter(Boolean).join(' ');
  return (
    <svg ref={ref} class={cls} viewBox="0 0 100 100" aria-hidden="true" focusable="false">
      <g class="nb-face">
        <circle cx={50} cy={58} r={36} fill={skin} />
        <path d={hair} fill={ink} />
        <g class="nb-tuft">
          <path d={tuft} fill={ink} />
        </g>
        <g class="nb-pupil">
          <Eye cx={38} />
          <Eye cx={62} />
        </g>
      </g>
    </svg>
  );
}
