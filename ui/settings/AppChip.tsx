// An application's name in a chip list (the overlap apps, the muted apps), with
// the button that takes it off the list.
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';

interface AppChipProps {
  /** The name as stored, which the remove button names. */
  name: string;
  /** What the chip shows, the name itself unless given. */
  label?: string;
  onRemove: () => void;
}

export function AppChip({ name, label = name, onRemove }: AppChipProps) {
  return (
    <span class="wl-i on">
      <button type="button" class="wl-name" dir="auto">
        {label}
      </button>
      <button type="button" class="rm" aria-label={localize('Hapus {x}', { x: name })} title={localize('Hapus {x}', { x: name })} onClick={onRemove}>
        <Icon name="x" size={11} />
      </button>
    </span>
  );
}
