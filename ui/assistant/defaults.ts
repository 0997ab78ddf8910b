// Each provider's model and address before the user changes them.
import type { AiProviderConfig, AiProviderId } from './records';

export const aiProviderDefaults: Readonly<Record<AiProviderId, AiProviderConfig>> = {
  anthropic: { model: 'claude-sonnet-5-5', baseUrl: 'https://api.anthropic.com' },
  openai: { model: 'gpt-4o-mini', baseUrl: 'https://api.openai.com/v1' },
  gemini: { model: 'gemini-2.0-flash', baseUrl: 'https://generativelanguage.googleapis.com/v1beta/openai' },
  ollama: { model: 'llama3.2', baseUrl: 'http://localhost:11434/v1' },
  custom: { model: '', baseUrl: 'http://localhost:1234/v1' },
};
