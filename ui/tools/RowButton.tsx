// The small icon buttons at the end of a clipboard or shelf row.
import { Icon } from '../kit/icons';

interface RowButtonProps {
  icon: string;
  title: string;
  class: string;
  /** Given for a button that shows a state (the pin); absent for plain actions. */
  on?: boolean;
  onClick: () => void;
}

export function RowButton({ icon, title, class: cls, on, onClick }: RowButtonProps) {
  return (
    <button type="button" class={`icon-btn sm ${cls}${on ? ' on' : ''}`} title={title} aria-pressed={on} onClick={onClick}>
      <Icon name={icon} size={13} />
    </button>
  );
}
