// `Icon`: a drawing of the shared set, scaled into a square, in the current
// text colour. Views pass icon names around, never drawings.
import { iconPath, isFilledIcon } from './iconPaths';

export interface IconProps {
  name: string;
  size?: number;
  stroke?: number;
  class?: string;
}

export function Icon({ name, size = 18, stroke = 1.8, class: cls }: IconProps) {
  const filled = isFilledIcon(name);
  return (
    <svg
      class={cls}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill={filled ? 'currentColor' : 'none'}
      stroke="currentColor"
      stroke-width={filled ? 1.2 : stroke}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <path d={iconPath(name)} />
    </svg>
  );
}
