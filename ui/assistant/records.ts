// The assistant's provider settings and the chat history.
export const aiProviderIds = ['anthropic', 'openai', 'gemini', 'ollama', 'custom'] as const;
export type AiProviderId = (typeof aiProviderIds)[number];

export interface AiProviderConfig {
  model: string;
  baseUrl: string;
}

export interface AiSettings {
  provider: AiProviderId;
  cfg: Record<AiProviderId, AiProviderConfig>;
  system: string;
}

export interface ChatEntry {
  role: 'user' | 'assistant';
  content: string;
  at: number;
  error?: string;
}

export interface AssistantPart {
  ai: AiSettings;
}

export interface AssistantData {
  chat: ChatEntry[];
}

declare module '../state/records' {
  interface Settings extends AssistantPart {}
  interface UserData extends AssistantData {}
}
