// System: statistics, volume and battery, and the activity pop-ups raised
// from them. Reached from the top bar and the tools view, not the rail; its
// statistics are the stats store in state/live.ts.
import { isDesktop } from '../host/bridge';
import { localize } from '../i18n/language';
import { lazy } from '../kit/lazy';
import type { Feature } from '../state/registry';
import { watchActivity } from './activity';
import { startPreviewStats } from './preview';

export const systemPanel = lazy(() => import('./SystemPanel').then((m) => m.SystemPanel));

export const system: Feature = {
  id: 'system',
  title: () => localize('Sistem'),
  view: systemPanel,
  // The preview's demo machine never changes what a pop-up watches, so only a host's samples are watched.
  wiring: [{ name: 'activity pop-ups', when: () => isDesktop, start: watchActivity }],
  previewDemo: startPreviewStats,
  dictionary: {
    Sistem: 'System',
    // Pop-ups.
    'Charger terhubung': 'Charger connected',
    'Charger dicabut': 'Charger unplugged',
    'Baterai {n}%': 'Battery {n}%',
    'Baterai menipis': 'Battery low',
    // The panel.
    'Menunggu data sistem…': 'Waiting for system data…',
    Memori: 'Memory',
    Jaringan: 'Network',
    Baterai: 'Battery',
    'Mengisi daya': 'Charging',
    'Memakai baterai': 'On battery',
    'Perangkat ini tidak memiliki baterai': 'This device has no battery',
    // Texts other features use too: each feature carries the English of what it shows.
    Senyap: 'Muted',
  },
};
