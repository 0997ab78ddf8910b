// Desktop notifications passed on by the host.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { uiStore } from '../state/stores';

export const notifications: Feature = {
  id: 'notifications',
  settingsTab: { id: 'notif', label: () => localize('Notif'), place: 70 },
  settings: () => ({ notif: { enabled: false, hideContent: false, muted: [] } }),
  userData: () => ({ notifs: [] }),
  uiState: () => ({ notifStatus: 'off' }),
  handlers: {
    onNotifStatus: (status) => {
      if (uiStore.get().notifStatus !== status) uiStore.set({ notifStatus: status });
    },
  },
  dictionary: { Notif: 'Notifs' },
};
