import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it } from 'vitest';
import { memoryStorage } from '../app/testSupport';
import type { MockBridge } from '../host/mockBridge';
import { resetSettings, settingsStore } from '../state/stores';
import { aiProviderDefaults } from './defaults';
import type { AiProviderId } from './records';
import { closeTestPage, flush, openTestPage, type TestPage, type TestPageOptions } from './testPage';

let page: TestPage;
let host: MockBridge | null;
let keys: Set<string>;
let root: HTMLElement;

async function mount(opts: Omit<TestPageOptions, 'ui'> = {}) {
  page = await openTestPage({ ...opts, ui: { view: 'settings', settingsTab: 'ai' } });
  ({ host, keys, root } = page);
}

afterEach(() => closeTestPage(page));

const q = <E extends Element = HTMLElement>(sel: string) => root.querySelector<E>(sel);
const ai = () => settingsStore.get().ai;
const keyField = () => q<HTMLInputElement>('.ai-key input')!;
const keyButtons = () => [...root.querySelectorAll<HTMLButtonElement>('.ai-key button')];
const status = () => q('.ai-status')?.textContent ?? '';

function fill(sel: string, value: string) {
  const el = q<HTMLInputElement | HTMLTextAreaElement>(sel)!;
  act(() => {
    el.value = value;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function choose(id: AiProviderId) {
  const sel = q<HTMLSelectElement>('.ai-sel')!;
  act(() => {
    sel.value = id;
    sel.dispatchEvent(new Event('change', { bubbles: true }));
  });
  await flush();
}

async function click(el: Element | null | undefined) {
  act(() => (el as HTMLElement).click());
  await flush();
}

describe('AI tab', () => {
  it('lists five providers with their hints and keeps each one its own model and address', async () => {
    await mount();
    const options = [...root.querySelectorAll('.ai-sel option')].map((o) => o.textContent);
    expect(options).toEqual(['Claude (Anthropic)', 'OpenAI', 'Gemini (Google)', 'Ollama (local)', 'Other server (OpenAI-compatible)']);
    expect(q<HTMLInputElement>('#ai-model')!.value).toBe('claude-sonnet-5-5');

    await choose('openai');
    fill('#ai-model', 'gpt-x');
    await choose('gemini');
    expect(q<HTMLInputElement>('#ai-model')!.value).toBe('gemini-2.0-flash');
    await choose('openai');
    expect(q<HTMLInputElement>('#ai-model')!.value).toBe('gpt-x');

    await choose('ollama');
    expect(q('.st-desc')?.textContent).toBe('runs on your computer, no key needed');
    expect(q('.ai-lbl:not([for])')?.textContent).toContain('(optional)');
    expect(q<HTMLInputElement>('#ai-base')!.value).toBe('http://localhost:11434/v1');
    expect(q('.ai-note')?.textContent).toMatch(/system keyring \(Secret Service\).*selected provider \(on your own computer\)\.$/);
  });

  it('restores only the chosen provider’s model and address', async () => {
    await mount();
    await choose('custom');
    fill('#ai-model', 'mine');
    fill('#ai-base', 'http://box:9/v1');
    fill('#ai-system', 'Be terse.');
    await choose('openai');
    fill('#ai-model', 'gpt-y');
    await choose('custom');
    await click(q('.ai-form .linklike'));
    expect(ai().cfg.custom).toEqual(aiProviderDefaults.custom);
    expect(ai().cfg.openai.model).toBe('gpt-y');
    expect(ai().system).toBe('Be terse.');
  });

  it('saves a key to the keyring, never into the settings, and deletes it', async () => {
    const mem = memoryStorage();
    await mount({ storage: mem.get });
    await choose('openai');
    expect(host!.calls.at(-1)).toEqual({ cmd: 'secret_has', args: { name: 'ai-openai' } });
    expect(keyButtons().map((b) => b.textContent)).toEqual(['Save']);
    expect(keyField().placeholder).toBe('paste API key');
    fill('.ai-key input', '   ');
    expect(keyButtons()[0]!.disabled).toBe(true);

    fill('.ai-key input', '  sk-secret-1 ');
    await click(keyButtons()[0]);
    expect(host!.calls.at(-1)).toEqual({ cmd: 'secret_set', args: { name: 'ai-openai', value: '  sk-secret-1 ' } });
    expect(keyField().value).toBe('');
    expect(status()).toBe('Saved in the system keyring.');
    expect(q('.ai-lbl .up')?.textContent).toContain('· saved');
    expect(keyField().placeholder).toBe('•••••••• (replace with a new key)');
    expect(keys).toEqual(new Set(['ai-anthropic', 'ai-openai']));
    await new Promise((r) => setTimeout(r, 200));
    expect(mem.writes.some(([, v]) => v.includes('sk-secret'))).toBe(false);

    await click(keyButtons().find((b) => b.textContent === 'Delete'));
    expect(host!.calls.at(-1)).toEqual({ cmd: 'secret_delete', args: { name: 'ai-openai' } });
    expect(status()).toBe('API key deleted.');
    expect(keys).toEqual(new Set(['ai-anthropic']));
    expect(keyButtons().map((b) => b.textContent)).toEqual(['Save']);
  });

  it.each([
    ['secret_set', 'Save', "Couldn't save: "],
    ['secret_delete', 'Delete', "Couldn't delete: "],
  ] as const)('shows a failed %s with the service’s own words', async (cmd, button, prefix) => {
    await mount();
    host!.fail(cmd, 'Cannot create an item in a locked collection');
    fill('.ai-key input', 'k');
    await click(keyButtons().find((b) => b.textContent === button));
    expect(status()).toBe(`${prefix}Cannot create an item in a locked collection`);
    expect(keyField().value).toBe('k');
  });

  it('empties the field and status when the provider changes and drops a late answer for the old one', async () => {
    await mount();
    let answer: (v: boolean) => void = () => {};
    host!.answer('secret_has', () => new Promise<boolean>((r) => (answer = r)));
    await choose('openai');
    fill('.ai-key input', 'half typed');
    const late = answer;
    await choose('ollama');
    expect(keyField().value).toBe('');
    late(true);
    answer(false);
    await flush();
    expect(q('.ai-lbl .up')).toBeNull();
  });

  it('calls nothing in the browser preview, where both key actions fail', async () => {
    await mount({ desktop: false, lang: 'id' });
    fill('.ai-key input', 'k');
    await click(keyButtons()[0]);
    expect(status()).toBe('Gagal menyimpan: hanya tersedia di aplikasi desktop');
    expect(q('.ai-lbl .up')).toBeNull();
  });

  it('names the Windows store on Windows and restores the page-language prompt on reset', async () => {
    await mount({ platform: 'windows' });
    fill('.ai-key input', 'k');
    await click(keyButtons()[0]);
    expect(status()).toBe('Saved in Windows Credential Manager.');
    expect(q('.ai-note')?.textContent).toMatch(/^The key is stored in Windows Credential Manager/);
    fill('#ai-system', 'x');
    act(() => resetSettings());
    expect(ai().system).toMatch(/^You are a brief assistant in a Windows notch/);
  });

  it('puts an unknown stored provider back to the default', async () => {
    const stored = { ai: { provider: 'mistral', cfg: {}, system: 's' } };
    const mem = memoryStorage({ 'nimbara.settings.v1': JSON.stringify(stored) });
    await mount({ storage: mem.get });
    expect(ai().provider).toBe('anthropic');
    expect(ai().system).toBe('s');
    expect(ai().cfg.openai).toEqual(aiProviderDefaults.openai);
  });
});
