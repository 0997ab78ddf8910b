// The AI assistant: chat with a chosen provider.
import { platformDefaults } from '../host/platform';
import { localize } from '../i18n/language';
import type { Feature } from '../state/registry';
import { aiProviderDefaults } from './defaults';
import type { AiProviderConfig, AiProviderId } from './records';
import { createChatStores } from './store';

export const assistant: Feature = {
  id: 'ai',
  rail: { icon: 'bot', label: () => localize('Asisten AI') },
  settingsTab: { id: 'ai', label: () => 'AI', place: 60 },
  settings: () => ({
    ai: {
      provider: 'anthropic',
      cfg: structuredClone(aiProviderDefaults) as Record<AiProviderId, AiProviderConfig>,
      system: localize(platformDefaults().texts.assistantPrompt),
    },
  }),
  userData: () => ({ chat: [] }),
  createStores: createChatStores,
  dictionary: {
    'Asisten AI': 'AI Assistant',
    // The default prompt, one per platform.
    'Kamu adalah asisten singkat di notch Windows. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
      'You are a brief assistant in a Windows notch. Answer concisely and clearly, in the language the user writes in.',
    'Kamu adalah asisten singkat di notch desktop Linux. Jawab ringkas, jelas, dan dalam bahasa yang dipakai pengguna.':
      'You are a brief assistant in a Linux desktop notch. Answer concisely and clearly, in the language the user writes in.',
  },
};
