// The small widgets every view draws with. Colours come from the theme's
// custom properties only, so none of these knows which theme is active.
import type { ComponentChildren, JSX } from 'preact';
import { Icon } from './icons';
import { pctDirection, pctText } from './pct';
import { ringGeometry } from './ring';
import { sparkGeometry } from './sparkline';

const cx = (...names: (string | false | null | undefined)[]) => names.filter(Boolean).join(' ');

export interface SparklineProps {
  values: readonly number[];
  width?: number;
  height?: number;
  /** null: neutral colour; true: rising; false: falling. */
  up?: boolean | null;
  area?: boolean;
  base?: number | null;
  lineWidth?: number;
  class?: string;
}

export function Sparkline({
  values,
  width = 80,
  height = 24,
  up = null,
  area = false,
  base,
  lineWidth = 1.6,
  class: cls,
}: SparklineProps) {
  const g = sparkGeometry({ values, width, height, base, lineWidth });
  const colour = up == null ? 'var(--fg-2)' : up ? 'var(--up)' : 'var(--down)';
  return (
    <svg class={cx('spark', cls)} width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-hidden="true">
      {g && g.baseY != null && (
        <line class="spark-base" x1={0} x2={width} y1={g.baseY} y2={g.baseY} stroke="var(--line)" stroke-dasharray="2 3" />
      )}
      {g && area && <path class="spark-area" d={g.area} fill={colour} fill-opacity={0.12} />}
      {g && (
        <polyline
          class="spark-line"
          points={g.points}
          fill="none"
          stroke={colour}
          stroke-width={lineWidth}
          stroke-linejoin="round"
          stroke-linecap="round"
        />
      )}
      {g && <circle class="spark-dot" cx={g.last.x} cy={g.last.y} r={2.2} fill={colour} />}
    </svg>
  );
}

export interface RingProps {
  class?: string;
  progress: number;
  size?: number;
  stroke?: number;
  color?: string;
  children?: ComponentChildren;
}

export function Ring({ class: cls, progress, size = 64, stroke = 5, color = 'var(--accent)', children }: RingProps) {
  const g = ringGeometry(progress, size, stroke);
  return (
    <div class={cx('ring', cls)} style={{ width: `${size}px`, height: `${size}px` }}>
      <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} aria-hidden="true">
        <circle cx={g.centre} cy={g.centre} r={g.radius} fill="none" stroke="var(--line)" stroke-width={stroke} />
        <circle
          class="ring-arc"
          cx={g.centre}
          cy={g.centre}
          r={g.radius}
          fill="none"
          stroke={color}
          stroke-width={stroke}
          stroke-dasharray={g.circumference}
          stroke-dashoffset={g.offset}
          // A round cap on a zero-length arc would still paint a dot.
          stroke-linecap={g.fraction > 0 ? 'round' : 'butt'}
          transform={`rotate(-90 ${g.centre} ${g.centre})`}
        />
      </svg>
      <div class="ring-c">{children}</div>
    </div>
  );
}

export interface ToggleProps {
  on: boolean;
  onChange: (on: boolean) => void;
  label?: string;
}

export function Toggle({ on, onChange, label }: ToggleProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      class={cx('toggle', on && 'on')}
      onClick={() => onChange(!on)}
    >
      <span class="knob" />
    </button>
  );
}

export interface SegmentedOption<T extends string> {
  value: T;
  label: ComponentChildren;
}

export interface SegmentedProps<T extends string> {
  value: T;
  options: readonly SegmentedOption<T>[];
  onChange: (value: T) => void;
}

export function Segmented<T extends string>({ value, options, onChange }: SegmentedProps<T>) {
  return (
    <div class="seg" role="group">
      {options.map((o) => (
        <button
          type="button"
          key={o.value}
          class={cx(o.value === value && 'on')}
          aria-pressed={o.value === value}
          // The selected option reports too: some callers use it to re-apply.
          onClick={() => onChange(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

export interface CardProps {
  title?: ComponentChildren;
  icon?: string;
  right?: ComponentChildren;
  class?: string;
  children?: ComponentChildren;
  onClick?: (e: JSX.TargetedMouseEvent<HTMLElement>) => void;
}

export function Card({ title, icon, right, class: cls, children, onClick }: CardProps) {
  const hasHeader = (title != null && title !== false && title !== '') || (right != null && right !== false);
  return (
    <section class={cx('card', cls)} onClick={onClick}>
      {hasHeader && (
        <div class="card-h">
          <div class="card-t">
            {icon && <Icon name={icon} size={13} />}
            {title}
          </div>
          {right}
        </div>
      )}
      {children}
    </section>
  );
}

export function Pct({ v, class: cls }: { v: number; class?: string }) {
  return <span class={cx('pct', pctDirection(v), cls)}>{pctText(v)}</span>;
}

export function Equalizer({ playing, bars = 4 }: { playing: boolean; bars?: number }) {
  return (
    <span class={cx('eq', playing && 'on')} aria-hidden="true">
      {Array.from({ length: bars }, (_, i) => (
        <i key={i} style={{ animationDelay: `${(i * 0.13).toFixed(2)}s` }} />
      ))}
    </span>
  );
}

export function Empty({ icon, size = 22, children }: { icon: string; size?: number; children?: ComponentChildren }) {
  return (
    <div class="empty">
      <Icon name={icon} size={size} />
      <p>{children}</p>
    </div>
  );
}
