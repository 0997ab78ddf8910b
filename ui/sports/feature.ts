// Sports: results and standings; its photo setting sits in the General tab.
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';

export const sports: Feature = {
  id: 'sports',
  rail: { icon: 'trophy', label: () => localize('Olahraga') },
  settings: () => ({ sportsPhotos: true }),
  dictionary: { Olahraga: 'Sports' },
};
