// The five providers the assistant can talk to, in the order the selector
// lists them. Only the host decides how to talk to one, from its id alone.
import { localize } from '../i18n/language';
import type { AiProviderId } from './records';

export interface AiProvider {
  id: AiProviderId;
  /** In the page language. */
  name: string;
  /** Whether a chat needs a stored key; the local kinds run without one. */
  needsKey: boolean;
  /** Under the selector: where keys are made, or what the kind is for. */
  hint: string;
}

/** The provider table in the page language, which stays fixed for the page's life. */
export function aiProviders(): AiProvider[] {
  return [
    { id: 'anthropic', name: 'Claude (Anthropic)', needsKey: true, hint: 'console.anthropic.com' },
    { id: 'openai', name: 'OpenAI', needsKey: true, hint: 'platform.openai.com' },
    { id: 'gemini', name: 'Gemini (Google)', needsKey: true, hint: 'aistudio.google.com' },
    {
      id: 'ollama',
      name: localize('Ollama (lokal)'),
      needsKey: false,
      hint: localize('berjalan di komputermu, tanpa key'),
    },
    {
      id: 'custom',
      name: localize('Server lain (OpenAI-compatible)'),
      needsKey: false,
      hint: localize('LM Studio, OpenRouter, dll.'),
    },
  ];
}

/** A provider by id; an id no build knows reads as the first. */
export function aiProvider(id: string): AiProvider {
  const list = aiProviders();
  return list.find((p) => p.id === id) ?? list[0]!;
}

/** The name up to its first " (": "Claude", "Ollama", "Other server". */
export function shortProviderName(p: AiProvider): string {
  const cut = p.name.indexOf(' (');
  return cut < 0 ? p.name : p.name.slice(0, cut);
}

/** The keyring name of a provider's key. */
export const secretName = (id: AiProviderId): string => `ai-${id}`;
