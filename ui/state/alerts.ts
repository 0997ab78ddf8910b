// The peek-alert queue: newest first, at most five, one per non-empty key.
import { after } from '../kit/timers';
import type { Alert } from './records';
import { uiStore } from './stores';

export const alertLimit = 5;
export const defaultAlertTtl = 4500;

export type NewAlert = Omit<Alert, 'id' | 'ttl'> & { ttl?: number | undefined };

/** The queue's two ends, handed to the stores' save path, which this module's store comes from. */
export interface AlertSink {
  push(alert: NewAlert): string;
  dismiss(id: string): void;
}

/** The queue itself, as the page hands it to the stores. */
export const alertQueue: AlertSink = { push: (alert) => pushAlert(alert), dismiss: (id) => dismissAlert(id) };

let counter = 0;

/** Queues an alert and answers its id; it leaves by itself after `ttl` ms (0 = never). */
export function pushAlert(alert: NewAlert): string {
  counter += 1;
  const id = `a${counter}`;
  // An explicit `ttl: undefined` must not wipe out the default lifetime.
  const record: Alert = { ...alert, ttl: alert.ttl ?? defaultAlertTtl, id };
  const key = record.key;
  uiStore.set((s) => ({ alerts: withinLimit([record, ...(key ? s.alerts.filter((a) => a.key !== key) : s.alerts)]) }));
  if (record.ttl > 0) after(record.ttl, () => dismissAlert(id));
  return id;
}

/**
 * The queue held to the limit: the newest stays, then the oldest of those
 * that leave by themselves go first, so one that waits to be seen stays.
 */
function withinLimit(queue: Alert[]): Alert[] {
  const out = [...queue];
  for (let i = out.length - 1; i >= 1 && out.length > alertLimit; i--) if (out[i]!.ttl > 0) out.splice(i, 1);
  return out.slice(0, alertLimit);
}

/** Removes the alert; an id that already left changes nothing. */
export function dismissAlert(id: string): void {
  if (!uiStore.get().alerts.some((a) => a.id === id)) return;
  uiStore.set((s) => ({ alerts: s.alerts.filter((a) => a.id !== id) }));
}
