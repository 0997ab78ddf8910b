import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { App } from '../app/App';
import { memoryStorage } from '../app/testSupport';
import type { MockBridge } from '../host/mockBridge';
import { setPageLanguage } from '../i18n/language';
import type { Lang } from '../state/records';
import { dataStore, settingsStore, uiStore } from '../state/stores';
import type { AiProviderId } from './records';
import { chatStore } from './store';
import { closeTestPage, flush, openTestPage, type TestPage } from './testPage';

let page: TestPage;
let host: MockBridge | null;
let root: HTMLElement;

async function mount(opts: { desktop?: boolean; lang?: Lang; keys?: AiProviderId[]; provider?: AiProviderId } = {}) {
  const { provider } = opts;
  page = await openTestPage({
    ...opts,
    keys: (opts.keys ?? ['anthropic']).map((id) => `ai-${id}`),
    before: () => provider && settingsStore.set((s) => ({ ai: { ...s.ai, provider } })),
    ui: { view: 'ai' },
  });
  ({ host, root } = page);
}

afterEach(() => closeTestPage(page));

const q = <E extends Element = HTMLElement>(sel: string) => root.querySelector<E>(sel);
const textarea = () => q<HTMLTextAreaElement>('.ai-input textarea')!;
const action = () => q<HTMLButtonElement>('.ai-act')!;

function type(text: string) {
  act(() => {
    textarea().value = text;
    textarea().dispatchEvent(new Event('input', { bubbles: true }));
  });
}

function press(key: string, shiftKey = false) {
  const e = new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true });
  act(() => void textarea().dispatchEvent(e));
  return e;
}

describe('chat view', () => {
  it('sends on Enter, keeps Shift+Enter for a new line, streams the answer in and stops', async () => {
    await mount();
    expect(q('.ai-top .chip')?.textContent).toBe('Claude · claude-sonnet-5-5');
    type('two\nlines');
    expect(press('Enter', true).defaultPrevented).toBe(false);
    expect(host!.commands()).not.toContain('ai_chat');
    expect(press('Enter').defaultPrevented).toBe(true);
    await flush();
    expect(textarea().value).toBe('');
    const id = chatStore.get().aiBusy!;
    expect(host!.calls.find((c) => c.cmd === 'ai_chat')?.args).toMatchObject({ id, provider: 'anthropic' });
    expect(q('.msg.user .bubble')?.textContent).toBe('twolines');
    expect(q('.msg.user .bubble br')).not.toBeNull();
    expect(q('.msg.assistant .typing')).not.toBeNull();
    // The answer carries its cut note until it ends, unseen while it comes.
    expect(q('.msg.assistant .err')).toBeNull();
    expect(action().title).toBe('Stop');

    act(() => host!.emit('ai://delta', { id, text: 'Use **this**' }));
    await flush();
    expect(q('.msg.assistant .typing')).toBeNull();
    expect(q('.msg.assistant strong')?.textContent).toBe('this');

    act(() => action().click());
    await flush();
    expect(host!.calls.at(-1)).toEqual({ cmd: 'ai_cancel', args: { id } });
    expect(action().title).toBe('Send');
    expect(action().disabled).toBe(true);
    act(() => host!.emit('ai://delta', { id, text: ' and more' }));
    await flush();
    expect(q('.msg.assistant .bubble')?.textContent).toBe('Use this');
    expect(q('.msg.assistant .err')).toBeNull();
  });

  it('shows an error under the answer in the page language', async () => {
    await mount({ lang: 'id' });
    type('hi');
    press('Enter');
    const id = chatStore.get().aiBusy!;
    act(() => host!.emit('ai://done', { id, error: 'koneksi terputus: reset' }));
    await flush();
    expect(q('.msg.assistant .err')?.textContent).toBe('koneksi terputus: reset');
    act(() => render(null, root));
    setPageLanguage('en');
    act(() => render(<App />, root));
    expect(q('.msg.assistant .err')?.textContent).toBe('connection lost: reset');
  });

  it('shows the note of an answer whose end never came once the page loads again', async () => {
    // What the page stored the moment its process ended in the middle of an answer.
    const data = { chat: [{ role: 'user', content: 'hi', at: 1 }, { role: 'assistant', content: 'Half an', at: 1, error: 'Jawaban terputus sebelum selesai.' }] };
    const stored = memoryStorage({ 'nimbara.data.v1': JSON.stringify(data) });
    page = await openTestPage({ storage: stored.get, ui: { view: 'ai' } });
    ({ host, root } = page);
    expect(q('.msg.assistant .bubble')?.firstChild?.textContent).toBe('Half an');
    expect(q('.msg.assistant .err')?.textContent).toBe('Answer cut off before it was finished.');
    expect(q('.msg.assistant .typing')).toBeNull();
    expect(q('.ai-act svg')).not.toBeNull();
    expect(chatStore.get().aiBusy).toBeNull();
  });

  it('shows a banner and holds Send back while the chosen provider has no key', async () => {
    await mount({ keys: [], provider: 'openai' });
    expect(q('.ai-banner span')?.textContent).toBe('API key OpenAI is not set.');
    type('hi');
    expect(action().disabled).toBe(true);
    // Enter is not held back: the host answers with its missing-key text.
    press('Enter');
    expect(chatStore.get().aiBusy).not.toBeNull();

    act(() => q<HTMLButtonElement>('.ai-banner button')!.click());
    expect(uiStore.get()).toMatchObject({ view: 'settings', settingsTab: 'ai' });
  });

  it.each<[AiProviderId, AiProviderId[], boolean]>([
    ['ollama', [], false],
    ['custom', [], false],
    ['gemini', ['gemini'], false],
    ['gemini', ['openai'], true],
  ])('for %s with keys %j shows the banner: %s', async (provider, keys, banner) => {
    await mount({ keys, provider });
    expect(q('.ai-banner') !== null).toBe(banner);
    // Local kinds are never asked about.
    expect(host!.commands().includes('secret_has')).toBe(provider !== 'ollama' && provider !== 'custom');
  });

  it('asks again when the provider changes', async () => {
    await mount({ keys: ['anthropic'] });
    expect(q('.ai-banner')).toBeNull();
    act(() => settingsStore.set((s) => ({ ai: { ...s.ai, provider: 'openai' } })));
    await flush();
    expect(q('.ai-banner')).not.toBeNull();
    act(() => settingsStore.set((s) => ({ ai: { ...s.ai, provider: 'ollama' } })));
    await flush();
    expect(q('.ai-banner')).toBeNull();
    expect(q('.ai-top .chip')?.textContent).toBe('Ollama · llama3.2');
  });

  it('offers quick prompts on the newest clip only while the chat is empty', async () => {
    await mount({ lang: 'id' });
    expect(q('.ai-empty .chips')).toBeNull();
    act(() =>
      dataStore.set({
        clips: [
          { text: 'newest', at: 2 },
          { text: 'pinned older', at: 1, pinned: true },
        ],
      }),
    );
    const chips = [...root.querySelectorAll<HTMLButtonElement>('.ai-empty .chips button')];
    expect(chips.map((c) => c.textContent)).toEqual(['Ringkas clipboard', 'Terjemahkan ke Inggris', 'Perbaiki tata bahasa']);
    act(() => chips[1]!.click());
    await flush();
    expect(dataStore.get().chat[0]?.content).toBe('Terjemahkan ke bahasa Inggris:\n\nnewest');
    expect(q('.ai-empty')).toBeNull();
  });

  it('clears the conversation from the top row', async () => {
    await mount();
    expect(q('.ai-top .linklike')).toBeNull();
    type('hi');
    press('Enter');
    await flush();
    act(() => q<HTMLButtonElement>('.ai-top .linklike')!.click());
    await flush();
    expect(dataStore.get().chat).toEqual([]);
    expect(host!.commands()).toContain('ai_cancel');
    expect(q('.ai-empty')).not.toBeNull();
  });

  it('shows "model?" for an empty model and no banner in the browser preview', async () => {
    await mount({ desktop: false, provider: 'custom' });
    expect(q('.ai-top .chip')?.textContent).toBe('Other server · model?');
    act(() => settingsStore.set((s) => ({ ai: { ...s.ai, provider: 'openai' } })));
    await flush();
    expect(q('.ai-banner')).toBeNull();
  });
});
