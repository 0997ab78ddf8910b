// Translation: the tools view's translate tab. No rail entry of its own.
import { lazy } from '../kit/lazy';
import type { Feature } from '../state/registry';
import { translateTexts } from './texts';

export const translateView = lazy(() => import('./TranslateView').then((m) => m.TranslateView));

export const translate: Feature = {
  id: 'translate',
  dictionary: translateTexts,
};
