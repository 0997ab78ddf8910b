// The conversation: composing a request, following its streamed answer and
// stopping it. Only the request named by `aiBusy` may change the chat; the
// host's late events for any other id are dropped here.
import type { Msg } from '../host/contract';
import { invokeSafe, invokeStrict, isDesktop } from '../host/bridge';
import { randomId } from '../i18n/time';
import { after, repeat } from '../kit/timers';
import { dataStore, settingsStore } from '../state/stores';
import type { AiSettings, ChatEntry } from './records';
import { chatStore } from './store';

/** Entries kept in the stored chat. */
export const maxStoredEntries = 40;
/** Earlier good entries sent along with a new message. */
export const maxHistory = 20;
/**
 * The longest answer kept: past it the stream is stopped and the answer ends
 * with a note. The chat is stored with the rest of the user data, which a
 * storage quota bounds as a whole; one endless answer would otherwise keep
 * every other record from being saved.
 */
export const maxAnswerChars = 1_000_000;
/** Earlier entries kept beside a new exchange, counted in characters, for the same reason. */
export const maxStoredChatChars = maxAnswerChars;
export const answerCutNote = 'Jawaban dihentikan: lebih dari 1.000.000 karakter.';
/**
 * What an answer says until its request ends. It is stored with the answer from
 * the start, so an answer whose end never came (the page's process ended, the
 * program was killed) loads as cut, and is never sent again as history.
 */
export const answerUnfinishedNote = 'Jawaban terputus sebelum selesai.';

/**
 * What goes out with a new message: the last good entries (failed or empty
 * answers never), then the message itself.
 */
export function chatHistory(chat: readonly ChatEntry[], text: string): Msg[] {
  const good = chat.filter((e) => e.content !== '' && e.error === undefined).slice(-maxHistory);
  return [...good.map((e) => ({ role: e.role, content: e.content })), { role: 'user', content: text }];
}

let nowFormat: Intl.DateTimeFormat | undefined;

/** The instruction with the current local date and time, in Indonesian whatever the page speaks. */
export function systemText(system: string, now: number): string {
  nowFormat ??= new Intl.DateTimeFormat('id-ID', { dateStyle: 'full', timeStyle: 'short' });
  return `${system}\nSekarang: ${nowFormat.format(now)}.`;
}

/** The provider's part of the settings a request is made from. */
export function chatTarget(ai: AiSettings): { provider: string; model: string; baseUrl: string } {
  const cfg = ai.cfg[ai.provider];
  return { provider: ai.provider, model: cfg?.model ?? '', baseUrl: cfg?.baseUrl ?? '' };
}

export function updateLastChatEntry(change: (entry: ChatEntry) => Partial<ChatEntry>): void {
  dataStore.set((d) => {
    const last = d.chat[d.chat.length - 1];
    if (!last) return {};
    return { chat: [...d.chat.slice(0, -1), { ...last, ...change(last) }] };
  });
}

/**
 * How often a streamed answer is drawn: pieces that arrive closer than this
 * are joined first. Only the changed end of an answer is laid out again, but a
 * draw still reads the whole answer and the user data is saved after it (tens
 * of milliseconds for a million characters), so the wait grows with the answer
 * to keep drawing to a small share of the page's time.
 */
export function drawEveryMs(answerLength: number): number {
  return Math.min(1000, Math.max(50, answerLength / 1000));
}

/** The followed answer is over: it keeps `error` when one is given, and no note otherwise. */
function settleAnswer(error: string | null): void {
  dataStore.set((d) => {
    const last = d.chat.at(-1);
    if (last?.role !== 'assistant') return {};
    const settled: ChatEntry = { ...last };
    delete settled.error;
    if (error) settled.error = error;
    return { chat: [...d.chat.slice(0, -1), settled] };
  });
}

// Text received for the followed request and not yet in the chat.
let unread = '';
let unreadFor: string | null = null;
let drawnAt = Number.NEGATIVE_INFINITY;
let cancelDraw: (() => void) | undefined;

/** Moves what came since the last draw into the answer, while its request is still the one followed. */
function drawUnread(): void {
  cancelDraw?.();
  cancelDraw = undefined;
  drawnAt = Date.now();
  const text = unread;
  unread = '';
  if (text === '' || unreadFor !== chatStore.get().aiBusy) return;
  if (dataStore.get().chat.at(-1)?.role !== 'assistant') return;
  updateLastChatEntry((e) => ({ content: e.content + text }));
}

/** A new request starts with nothing unread, and its first piece is drawn at once. */
function followAnew(id: string): void {
  cancelDraw?.();
  cancelDraw = undefined;
  unread = '';
  unreadFor = id;
  drawnAt = Number.NEGATIVE_INFINITY;
}

/** The first `n` UTF-16 units, one fewer when the cut would split a surrogate pair. */
function cutAt(text: string, n: number): string {
  if (n <= 0) return '';
  const last = text.charCodeAt(n - 1);
  return text.slice(0, last >= 0xd800 && last <= 0xdbff ? n - 1 : n);
}

export function appendChatDelta(id: string, text: string): void {
  if (id !== chatStore.get().aiBusy) return;
  const last = dataStore.get().chat.at(-1);
  if (last?.role !== 'assistant') return;
  const room = maxAnswerChars - last.content.length - unread.length;
  if (text.length > room) {
    unread += cutAt(text, room);
    drawUnread();
    stopChat();
    updateLastChatEntry(() => ({ error: answerCutNote }));
    return;
  }
  unread += text;
  if (cancelDraw) return;
  const wait = drawnAt + drawEveryMs(last.content.length) - Date.now();
  if (wait <= 0) drawUnread();
  else cancelDraw = after(wait, drawUnread);
}

export function finishChat(id: string, error: string | null): void {
  if (id !== chatStore.get().aiBusy) return;
  drawUnread();
  chatStore.set({ aiBusy: null });
  settleAnswer(error);
}

export function stopChat(): void {
  const id = chatStore.get().aiBusy;
  if (id === null) return;
  // What came before the stop stays.
  drawUnread();
  void invokeSafe('ai_cancel', { id });
  chatStore.set({ aiBusy: null });
  settleAnswer(null);
}

export function clearChat(): void {
  stopChat();
  dataStore.set({ chat: [] });
}

/** The newest entries whose text adds up to at most `maxStoredChatChars`. */
export function keptBeside(chat: readonly ChatEntry[]): ChatEntry[] {
  let total = 0;
  let from = chat.length;
  while (from > 0) {
    total += (chat[from - 1] as ChatEntry).content.length;
    if (total > maxStoredChatChars) break;
    from--;
  }
  return chat.slice(from);
}

export function sendChat(text: string): void {
  const message = text.trim();
  if (message === '' || chatStore.get().aiBusy !== null) return;
  const { provider, model, baseUrl } = chatTarget(settingsStore.get().ai);
  const id = randomId();
  const messages = chatHistory(dataStore.get().chat, message);
  const at = Date.now();
  dataStore.set((d) => ({
    chat: [
      ...keptBeside(d.chat.slice(-(maxStoredEntries - 2))),
      { role: 'user', content: message, at },
      { role: 'assistant', content: '', at, error: answerUnfinishedNote },
    ],
  }));
  followAnew(id);
  chatStore.set({ aiBusy: id });
  if (!isDesktop) {
    demoChatStream(id);
    return;
  }
  const system = systemText(settingsStore.get().ai.system, at);
  // A refused call gets no events at all, so its answer is finished here with the bridge's text.
  invokeStrict('ai_chat', { id, provider, baseUrl, model, system, messages }).catch((err: Error) =>
    finishChat(id, err.message),
  );
}

/** The preview's answer: 175 characters with bold, a fenced block and a closing sentence. */
export const demoAnswer =
  'Ini jawaban **demo** karena aplikasi berjalan di browser.\n\n```js\nconst a = 1;\nconst b = 2;\nconsole.log(a + b);\n```\nBuka aplikasi desktop untuk jawaban sungguhan dari model AI.';

export const demoStep = { chars: 6, ms: 40 };

/** Streams the demo answer into the chat the way the host would; ends early once the request is no longer followed. */
export function demoChatStream(id: string): void {
  let at = 0;
  const stop = repeat(demoStep.ms, () => {
    if (chatStore.get().aiBusy !== id) {
      stop();
      return;
    }
    appendChatDelta(id, demoAnswer.slice(at, at + demoStep.chars));
    at += demoStep.chars;
    if (at >= demoAnswer.length) {
      stop();
      finishChat(id, null);
    }
  });
}
