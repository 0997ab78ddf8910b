// System: statistics, volume and battery. Reached from the top bar, not the
// rail; its statistics are the stats store in state/live.ts.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';

export const system: Feature = {
  id: 'system',
  title: () => localize('Sistem'),
  dictionary: { Sistem: 'System' },
};
