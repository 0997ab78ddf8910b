import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { Commands } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { dataStore, settingsStore } from '../state/stores';
import {
  appendChatDelta,
  chatHistory,
  clearChat,
  demoAnswer,
  demoStep,
  finishChat,
  sendChat,
  stopChat,
  systemText,
  updateLastChatEntry,
} from './chat';
import type { ChatEntry } from './records';
import { chatStore } from './store';

let host: MockBridge;

function desktopPage() {
  host = createMockBridge('linux');
  freshPage('en', () => null, { __NIMBARA__: host });
}

const chat = () => dataStore.get().chat;
const busy = () => chatStore.get().aiBusy;
const sent = () => host.calls.filter((c) => c.cmd === 'ai_chat').map((c) => c.args as Commands['ai_chat']['args']);
const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

function entries(n: number, extra: Partial<ChatEntry> = {}): ChatEntry[] {
  return Array.from({ length: n }, (_, i) => ({
    role: i % 2 ? 'assistant' : 'user',
    content: `m${i}`,
    at: i,
    ...extra,
  }));
}

afterEach(() => {
  vi.useRealTimers();
  connectBridge({});
});

describe('composing a request', () => {
  beforeEach(desktopPage);

  it('sends the chosen provider with its own model and address, the dated instruction and the trimmed text', async () => {
    vi.useFakeTimers({ now: Date.UTC(2026, 5, 1, 3, 4), toFake: ['Date'] });
    settingsStore.set((s) => ({
      ai: { ...s.ai, provider: 'ollama', system: 'Be brief.', cfg: { ...s.ai.cfg, ollama: { model: 'qwen', baseUrl: 'http://x:1/v1' } } },
    }));
    sendChat('  Halo there \n');
    await flush();
    const [args] = sent();
    expect(args).toMatchObject({ provider: 'ollama', model: 'qwen', baseUrl: 'http://x:1/v1' });
    expect(args?.messages).toEqual([{ role: 'user', content: 'Halo there' }]);
    expect(args?.system).toBe(systemText('Be brief.', Date.now()));
    expect(args?.system).toMatch(/^Be brief\.\nSekarang: .*2026.*\d\d[.:]\d\d\.$/);
    expect(args?.id).toMatch(/^[0-9a-z]{1,8}$/);
    expect(busy()).toBe(args?.id);
    expect(chat()).toEqual([
      { role: 'user', content: 'Halo there', at: Date.now() },
      { role: 'assistant', content: '', at: Date.now() },
    ]);
  });

  it('does nothing for a blank text or while a request runs', async () => {
    sendChat(' \n\t');
    expect(chat()).toEqual([]);
    sendChat('one');
    const first = busy();
    sendChat('two');
    await flush();
    expect(sent()).toHaveLength(1);
    expect(busy()).toBe(first);
    expect(chat().map((e) => e.content)).toEqual(['one', '']);
  });

  it('keeps 40 entries: a new message drops the two oldest', () => {
    dataStore.set({ chat: entries(40) });
    sendChat('new');
    expect(chat()).toHaveLength(40);
    expect(chat()[0]?.content).toBe('m2');
    expect(chat().slice(-2).map((e) => e.content)).toEqual(['new', '']);
  });

  it('sends the last 20 good entries and never failed or empty answers', () => {
    expect(chatHistory(entries(30), 'q')).toEqual([
      ...entries(30).slice(-20).map(({ role, content }) => ({ role, content })),
      { role: 'user', content: 'q' },
    ]);
    const mixed: ChatEntry[] = [
      { role: 'user', content: 'a', at: 1 },
      { role: 'assistant', content: 'half', at: 1, error: 'koneksi terputus: x' },
      { role: 'user', content: 'b', at: 2 },
      { role: 'assistant', content: '', at: 2 },
      { role: 'user', content: 'c', at: 3 },
      { role: 'assistant', content: 'ok', at: 3 },
    ];
    expect(chatHistory(mixed, 'd').map((m) => m.content)).toEqual(['a', 'b', 'c', 'ok', 'd']);
  });
});

describe('following the answer', () => {
  beforeEach(desktopPage);

  it('grows the answer with its own deltas only and ends on its done', async () => {
    sendChat('hi');
    const id = busy()!;
    appendChatDelta(id, 'Hel');
    appendChatDelta('other', 'XX');
    appendChatDelta(id, 'lo');
    finishChat('other', 'nope');
    expect(busy()).toBe(id);
    finishChat(id, null);
    expect(busy()).toBeNull();
    expect(chat().at(-1)).toMatchObject({ role: 'assistant', content: 'Hello' });
    expect(chat().at(-1)?.error).toBeUndefined();
    // After the end nothing of that id changes the chat.
    appendChatDelta(id, '!');
    expect(chat().at(-1)?.content).toBe('Hello');
  });

  it.each([
    ['an error text', 'HTTP 429: slow down', 'HTTP 429: slow down'],
    ['an empty error', '', undefined],
    ['no error', null, undefined],
  ])('finishes with %s', (_, error, stored) => {
    sendChat('hi');
    appendChatDelta(busy()!, 'part');
    finishChat(busy()!, error);
    expect(busy()).toBeNull();
    expect(chat().at(-1)).toEqual({ role: 'assistant', content: 'part', at: expect.any(Number), ...(stored ? { error: stored } : {}) });
  });

  it('stops at once, tells the host, keeps what came and drops what comes later', async () => {
    sendChat('hi');
    const id = busy()!;
    appendChatDelta(id, 'kept');
    stopChat();
    expect(busy()).toBeNull();
    await flush();
    expect(host.calls.filter((c) => c.cmd === 'ai_cancel').map((c) => c.args)).toEqual([{ id }]);
    appendChatDelta(id, ' late');
    finishChat(id, 'koneksi terputus: late');
    expect(chat().at(-1)).toEqual({ role: 'assistant', content: 'kept', at: expect.any(Number) });
    stopChat();
    await flush();
    expect(host.commands().filter((c) => c === 'ai_cancel')).toHaveLength(1);
  });

  it('finishes a request the host refused with the refusal as its error', async () => {
    host.fail('ai_chat', 'invalid args `messages` for command `ai_chat`');
    sendChat('hi');
    await flush();
    expect(busy()).toBeNull();
    expect(chat().at(-1)?.error).toBe('invalid args `messages` for command `ai_chat`');
    // The page can send again at once.
    host.answer('ai_chat', () => null);
    sendChat('again');
    expect(busy()).not.toBeNull();
  });

  it('clears the chat and stops the request', async () => {
    sendChat('hi');
    const id = busy();
    clearChat();
    await flush();
    expect(chat()).toEqual([]);
    expect(busy()).toBeNull();
    expect(host.calls.at(-1)).toEqual({ cmd: 'ai_cancel', args: { id } });
  });

  it('changes only the last entry, and nothing in an empty chat', () => {
    updateLastChatEntry(() => ({ content: 'x' }));
    expect(chat()).toEqual([]);
    dataStore.set({ chat: entries(3) });
    updateLastChatEntry((e) => ({ content: e.content + '!' }));
    expect(chat().map((e) => e.content)).toEqual(['m0', 'm1', 'm2!']);
  });

  it('adds a delta only to an answer, never to a user entry', () => {
    sendChat('hi');
    const id = busy()!;
    dataStore.set((d) => ({ chat: d.chat.slice(0, -1) }));
    appendChatDelta(id, 'x');
    finishChat(id, 'err');
    expect(chat()).toEqual([{ role: 'user', content: 'hi', at: expect.any(Number) }]);
  });
});

describe('the browser preview', () => {
  it('answers with the demo text in steps of six characters and calls no host', () => {
    vi.useFakeTimers();
    freshPage('en');
    expect(demoAnswer).toHaveLength(175);
    sendChat('hi');
    vi.advanceTimersByTime(demoStep.ms * 29);
    expect(busy()).not.toBeNull();
    expect(chat().at(-1)?.content).toBe(demoAnswer.slice(0, 29 * demoStep.chars));
    vi.advanceTimersByTime(demoStep.ms);
    expect(busy()).toBeNull();
    expect(chat().at(-1)?.content).toBe(demoAnswer);
  });

  it('ends the demo stream when stopped', () => {
    vi.useFakeTimers();
    freshPage('en');
    sendChat('hi');
    vi.advanceTimersByTime(demoStep.ms * 3);
    stopChat();
    vi.advanceTimersByTime(demoStep.ms * 40);
    expect(chat().at(-1)?.content).toBe(demoAnswer.slice(0, 18));
    expect(vi.getTimerCount()).toBe(0);
  });
});
