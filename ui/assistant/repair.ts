// The assistant's stored settings and chat made usable. A provider entry that
// is not a model and an address would leave a chat without either; a chat
// entry that is not a whole message would break the view and every request.
import type { Settings, UserData } from '../state/records';
import { changedFields, isFiniteNumber, isOptionalText, isRecord, isText, keepWhere } from '../state/repair';
import { aiProviderIds, type AiProviderConfig, type AiProviderId, type AiSettings, type ChatEntry } from './records';

const isProviderConfig = (v: unknown): v is AiProviderConfig => isRecord(v) && isText(v.model) && isText(v.baseUrl);

export function isChatEntry(v: unknown): v is ChatEntry {
  return (
    isRecord(v) &&
    (v.role === 'user' || v.role === 'assistant') &&
    isText(v.content) &&
    isFiniteNumber(v.at) &&
    isOptionalText(v.error)
  );
}

/** Every known provider with a model and an address; providers no build knows survive as stored. */
function repairConfigs(cfg: AiSettings['cfg'], defaults: AiSettings['cfg']): AiSettings['cfg'] {
  let out = cfg;
  for (const id of aiProviderIds) {
    if (isProviderConfig(cfg[id])) continue;
    if (out === cfg) out = { ...cfg };
    out[id] = { ...defaults[id] };
  }
  return out;
}

export function repairAssistantSettings(loaded: Settings, defaults: Settings): Partial<Settings> {
  const ai = loaded.ai;
  const provider: AiProviderId = (aiProviderIds as readonly unknown[]).includes(ai.provider)
    ? ai.provider
    : defaults.ai.provider;
  const cfg = repairConfigs(ai.cfg, defaults.ai.cfg);
  if (provider === ai.provider && cfg === ai.cfg) return {};
  return { ai: { ...ai, provider, cfg } };
}

export function repairAssistantData(loaded: UserData): Partial<UserData> {
  return changedFields(loaded, { chat: keepWhere(loaded.chat, isChatEntry) });
}
