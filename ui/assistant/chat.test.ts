import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage, memoryStorage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import type { Commands } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { dataStore, settingsStore } from '../state/stores';
import {
  answerCutNote,
  answerUnfinishedNote,
  appendChatDelta,
  chatHistory,
  clearChat,
  demoAnswer,
  demoStep,
  drawEveryMs,
  finishChat,
  keptBeside,
  maxAnswerChars,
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
      { role: 'assistant', content: '', at: Date.now(), error: answerUnfinishedNote },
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

  it('stores an answer as cut until its end comes, so one whose end never comes loads as cut and is never sent again', async () => {
    vi.useFakeTimers();
    const stored = memoryStorage();
    freshPage('en', stored.get, { __NIMBARA__: host });
    // The host's word that the empty storage holds nothing unread.
    await flush();
    sendChat('hi');
    appendChatDelta(busy()!, 'Half an');
    vi.advanceTimersByTime(1000);
    // The page's process ends here; the page loads again from what was stored.
    freshPage('en', stored.get, { __NIMBARA__: createMockBridge('linux') });
    expect(busy()).toBeNull();
    expect(chat().at(-1)).toEqual({ role: 'assistant', content: 'Half an', at: expect.any(Number), error: answerUnfinishedNote });
    expect(chatHistory(chat(), 'again')).toEqual([{ role: 'user', content: 'hi' }, { role: 'user', content: 'again' }]);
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

describe('a fast or long stream', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    desktopPage();
  });
  afterEach(() => vi.useRealTimers());

  it('joins pieces between draws: 200 a second make about 20 changes, each piece shown within 50 ms', async () => {
    sendChat('hi');
    const id = busy()!;
    let changes = 0;
    const stop = dataStore.sub(() => changes++);
    let expected = '';
    for (let i = 0; i < 200; i++) {
      appendChatDelta(id, `p${i} `);
      expected += `p${i} `;
      await vi.advanceTimersByTimeAsync(5);
      if (i % 10 === 9) {
        const before = expected;
        await vi.advanceTimersByTimeAsync(50);
        expect(chat().at(-1)?.content.startsWith(before)).toBe(true);
      }
    }
    finishChat(id, null);
    stop();
    expect(chat().at(-1)?.content).toBe(expected);
    expect(changes).toBeLessThanOrEqual(50);
    expect(changes).toBeGreaterThanOrEqual(10);
  });

  it.each([
    [0, 50],
    [10_000, 50],
    [100_000, 100],
    [1_000_000, 1000],
    [5_000_000, 1000],
  ])('draws an answer of %i characters at most every %i ms', (length, ms) => {
    expect(drawEveryMs(length)).toBe(ms);
  });

  it('keeps pieces that came just before Stop, and none that come after', async () => {
    sendChat('hi');
    const id = busy()!;
    appendChatDelta(id, 'a');
    appendChatDelta(id, 'b');
    appendChatDelta(id, 'c');
    stopChat();
    appendChatDelta(id, 'late');
    await vi.advanceTimersByTimeAsync(2000);
    expect(chat().at(-1)?.content).toBe('abc');
  });

  it('never carries pieces of one request into the next', async () => {
    sendChat('one');
    const first = busy()!;
    appendChatDelta(first, 'x');
    appendChatDelta(first, 'pending');
    // A page whose chat was replaced under a running request, as a reload of the stores does.
    chatStore.set({ aiBusy: null });
    sendChat('two');
    appendChatDelta(busy()!, 'fresh');
    await vi.advanceTimersByTimeAsync(2000);
    expect(chat().at(-1)?.content).toBe('fresh');
  });

  it('stops an answer at the cap with a note, tells the host, and keeps a pair whole', async () => {
    sendChat('hi');
    const id = busy()!;
    const piece = 'a'.repeat(99_999) + '😀';
    for (let i = 0; i < 12; i++) appendChatDelta(id, piece);
    await vi.advanceTimersByTimeAsync(2000);
    const last = chat().at(-1)!;
    expect(last.error).toBe(answerCutNote);
    expect(last.content.length).toBeLessThanOrEqual(maxAnswerChars);
    expect(last.content.length).toBeGreaterThan(maxAnswerChars - 2);
    expect(last.content.endsWith('\uD83D')).toBe(false);
    expect(busy()).toBeNull();
    expect(host.calls.filter((c) => c.cmd === 'ai_cancel').map((c) => c.args)).toEqual([{ id }]);
    finishChat(id, null);
    expect(chat().at(-1)?.error).toBe(answerCutNote);
    // The cut answer is never sent back as history.
    expect(chatHistory(chat(), 'next')).toEqual([{ role: 'user', content: 'hi' }, { role: 'user', content: 'next' }]);
  });

  it('keeps earlier entries beside a new exchange only up to a total size, newest first', () => {
    const big = (content: string, at: number): ChatEntry => ({ role: 'assistant', content, at });
    dataStore.set({
      chat: [big('x'.repeat(600_000), 1), big('y'.repeat(300_000), 2), big('z'.repeat(300_000), 3), big('short', 4)],
    });
    sendChat('next');
    expect(chat().map((e) => e.content.slice(0, 1))).toEqual(['y', 'z', 's', 'n', '']);
    expect(keptBeside([big('w'.repeat(maxAnswerChars + 1), 1)])).toEqual([]);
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
    // Pieces closer together than a draw wait for the next one.
    const shown = chat().at(-1)?.content ?? '';
    expect(demoAnswer.startsWith(shown)).toBe(true);
    expect(shown.length).toBeGreaterThanOrEqual(28 * demoStep.chars);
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
