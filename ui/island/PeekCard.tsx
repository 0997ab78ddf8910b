// The newest alert as one row: icon, texts, optional progress, close and action.
import type { JSX } from 'preact';
import { dismissAlert } from '../state/alerts';
import { openUrl } from '../host/bridge';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import type { Alert, ViewId } from '../state/records';
import { openView } from '../state/stores';

/** Progress as a whole percentage of the bar, clamped to 0..100. */
export function progressPercent(value: number): number {
  if (!Number.isFinite(value)) return 0;
  return Math.round(Math.min(1, Math.max(0, value)) * 100);
}

export function PeekCard({ alert }: { alert: Alert }) {
  // These two buttons act on the alert only; the pill must not read their clicks as "open".
  const onClose = (e: JSX.TargetedMouseEvent<HTMLButtonElement>) => {
    e.stopPropagation();
    dismissAlert(alert.id);
  };
  const action = alert.action;
  const onAction = (e: JSX.TargetedMouseEvent<HTMLButtonElement>) => {
    e.stopPropagation();
    if (!action) return;
    dismissAlert(alert.id);
    if (action.kind === 'url') openUrl(action.value);
    else openView(action.value as ViewId);
  };
  return (
    <div class={`peek tone-${alert.tone}`}>
      <div class="peek-ic">
        <Icon name={alert.icon} size={20} />
      </div>
      <div class="peek-t">
        <div class="peek-title" dir="auto">
          {alert.title}
        </div>
        {alert.text && (
          <div class="peek-text" dir="auto">
            {alert.text}
          </div>
        )}
        {typeof alert.value === 'number' && (
          <div class="bar peek-bar">
            <i style={{ width: `${progressPercent(alert.value)}%` }} />
          </div>
        )}
      </div>
      <button type="button" class="peek-x" aria-label={localize('Tutup')} onClick={onClose}>
        <Icon name="x" size={14} />
      </button>
      {action && (
        <button type="button" class="peek-go" onClick={onAction}>
          {action.label}
        </button>
      )}
    </div>
  );
}
