// The rail's views in rail order and the panel title for any view, both read
// from the feature registry.
import { localize } from '../i18n/language';
import type { Loader } from '../kit/lazy';
import { features, findFeature, type Feature, type RailEntry } from '../state/registry';

export interface RailView extends RailEntry {
  id: string;
}

/** The features with a rail entry, in feature order. */
export function railViews(list: readonly Feature[] = features()): RailView[] {
  return list.flatMap((f) => (f.rail ? [{ id: f.id, ...f.rail }] : []));
}

/** The panel title: a rail label, a feature's own title or Settings; empty for an unknown id. */
export function viewTitle(view: string): string {
  if (view === 'settings') return localize('Pengaturan');
  const f = findFeature(view);
  return f?.rail?.label() ?? f?.title?.() ?? '';
}

/** Everything the registry loads on first use: views, home cards and settings tabs. */
export function lazyLoaders(list: readonly Feature[]): Loader[] {
  return list.flatMap((f) => [f.view, f.homeCard?.card, f.settingsTab?.body].filter((l): l is Loader => !!l));
}
