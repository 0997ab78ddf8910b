// The assistant's stored settings and chat made usable. A provider entry
// without a model or an address takes the default one of either; a chat
// entry is kept whenever it still says who spoke and what.
import type { Settings, UserData } from '../state/records';
import { changedFields, isFiniteNumber, isText, mendEntry, mendList, type EntryShape } from '../state/repair';
import { maxStoredEntries } from './chat';
import { aiProviderIds, type AiProviderConfig, type AiProviderId, type AiSettings, type ChatEntry } from './records';

/**
 * A message is who spoke and what: one without either is dropped. A missing
 * time reads as the epoch; an error that is no text (a null) as none.
 */
export const chatEntryShape: EntryShape = {
  needs: { role: (v) => v === 'user' || v === 'assistant', content: isText },
  fills: { at: [isFiniteNumber, () => 0] },
  may: { error: isText },
};

/** Every known provider with a model and an address, each its default when missing; providers no build knows survive as stored. */
function repairConfigs(cfg: AiSettings['cfg'], defaults: AiSettings['cfg']): AiSettings['cfg'] {
  let out = cfg;
  for (const id of aiProviderIds) {
    const shape: EntryShape = {
      needs: {},
      fills: { model: [isText, () => defaults[id].model], baseUrl: [isText, () => defaults[id].baseUrl] },
    };
    const mended = (mendEntry(cfg[id], shape) ?? { ...defaults[id] }) as unknown as AiProviderConfig;
    if (mended === cfg[id]) continue;
    if (out === cfg) out = { ...cfg };
    out[id] = mended;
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

/** The chat mended (see `chatEntryShape`), and no longer than the chat is ever written. */
export function repairAssistantData(loaded: UserData): Partial<UserData> {
  const chat = mendList<ChatEntry>(loaded.chat, chatEntryShape);
  return changedFields(loaded, { chat: chat.length > maxStoredEntries ? chat.slice(-maxStoredEntries) : chat });
}
