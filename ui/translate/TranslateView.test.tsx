import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { connectBridge } from '../host/bridge';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { dropTranslateStore, translateStore } from './translate';
import { swapped, TranslateView } from './TranslateView';

let root: HTMLElement;
let host: MockBridge;
/** Answers of the host's download, released by the test in any order. */
let pending: { q: string; answer: (body: string) => void; fail: (text: string) => void }[];

const googleBody = (text: string, detected = 'en') => JSON.stringify([[[text, 'x']], null, detected]);

beforeEach(() => {
  vi.useFakeTimers();
  pending = [];
  host = createMockBridge('linux');
  host.answer(
    'fetch_text',
    ({ url }) =>
      new Promise<string>((resolve, reject) => {
        const q = decodeURIComponent(/[?&]q=([^&]*)/.exec(url)?.[1] ?? '');
        pending.push({ q, answer: resolve, fail: reject });
      }),
  );
  freshPage('en', () => null, { __NIMBARA__: host });
  dropTranslateStore();
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<TranslateView />, root));
});

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  dropTranslateStore();
  vi.useRealTimers();
  connectBridge({});
});

const type = async (text: string) => {
  const area = root.querySelector('textarea') as HTMLTextAreaElement;
  area.value = text;
  await act(async () => void area.dispatchEvent(new Event('input', { bubbles: true })));
};
const wait = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));
const output = () => root.querySelector('.tr-body')?.textContent;
const requests = () => host.calls.filter((c) => c.cmd === 'fetch_text').length;

describe('TranslateView', () => {
  it('waits 500 ms after the last change, then shows the answer with its engine and detection', async () => {
    translateStore().set({ to: 'id' });
    await type('Hel');
    await wait(300);
    await type('Hello');
    await wait(499);
    expect(requests()).toBe(0);
    expect(output()).toBe('Translating…');
    await wait(1);
    expect(requests()).toBe(1);
    pending[0]?.answer(googleBody('Halo'));
    await wait(0);
    expect(output()).toBe('Halo');
    expect(root.querySelector('.tr-engine')?.textContent).toBe('Google Translate');
    expect(root.querySelector('.tr-top .chip')?.textContent).toBe('detected: English');
    expect(root.querySelector('.tr-foot .num')?.textContent).toBe('5/5000');
  });

  it('ignores an outdated answer and keeps the old result dimmed until the new one arrives', async () => {
    translateStore().set({ to: 'id' });
    await type('one');
    await wait(500);
    pending[0]?.answer(googleBody('satu'));
    await wait(0);
    await type('two');
    await wait(500);
    expect(root.querySelector('.tr-out')?.className).toBe('tr-out stale');
    await type('three');
    await wait(500);
    pending[1]?.answer(googleBody('dua'));
    await wait(0);
    expect(output()).toBe('satu');
    pending[2]?.answer(googleBody('tiga'));
    await wait(0);
    expect(output()).toBe('tiga');
    expect(root.querySelector('.tr-out')?.className).toBe('tr-out');
  });

  it('shows the first engine’s error with a retry when both engines fail', async () => {
    await type('hello');
    await wait(500);
    // Each engine's request fails twice (with the retry after 500 ms).
    for (let i = 0; i < 4; i++) {
      pending[i]?.fail('server menjawab HTTP 429');
      await wait(500);
    }
    expect(output()).toBe('Could not translate. Check your internet connection.server responded with HTTP 429Try again');
    act(() => (root.querySelector('.tr-retry') as HTMLButtonElement).click());
    await wait(500);
    pending[4]?.answer(googleBody('halo'));
    await wait(0);
    expect(output()).toBe('halo');
  });

  it('shows the backup engine’s label when the first engine fails', async () => {
    await type('hello');
    await wait(500);
    pending[0]?.fail('server menjawab HTTP 429');
    await wait(500);
    pending[1]?.fail('server menjawab HTTP 429');
    await wait(0);
    pending[2]?.answer(JSON.stringify({ responseData: { translatedText: 'halo' }, responseStatus: 200 }));
    await wait(0);
    expect(output()).toBe('halo');
    expect(root.querySelector('.tr-engine')?.textContent).toBe('MyMemory (backup)');
  });

  it('after a failure, Swap keeps the typed text and only swaps the languages', async () => {
    translateStore().set({ from: 'en', to: 'id' });
    await type('Hello');
    await wait(500);
    pending[0]?.answer(googleBody('Halo'));
    await wait(0);
    await type('Hello world, this is my long text');
    await wait(500);
    for (let i = 1; i < 5; i++) {
      pending[i]?.fail('server menjawab HTTP 429');
      await wait(500);
    }
    expect(root.querySelector('.tr-retry')).not.toBeNull();
    await act(async () => (root.querySelector('button[aria-label="Swap languages"]') as HTMLButtonElement).click());
    expect(translateStore().get()).toMatchObject({ text: 'Hello world, this is my long text', from: 'id', to: 'en' });
    expect((root.querySelector('textarea') as HTMLTextAreaElement).value).toBe('Hello world, this is my long text');
  });

  it('Swap takes the translation, and the detected language as the target, once the answer is the current text’s', async () => {
    translateStore().set({ from: 'auto', to: 'en' });
    await type('Bonjour');
    await wait(500);
    pending[0]?.answer(googleBody('Hello', 'fr'));
    await wait(0);
    await act(async () => (root.querySelector('button[aria-label="Swap languages"]') as HTMLButtonElement).click());
    expect(translateStore().get()).toMatchObject({ text: 'Hello', from: 'en', to: 'fr' });
  });

  it('copies the result and shows the check mark for 1,400 ms', async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    await type('hello');
    await wait(500);
    pending[0]?.answer(googleBody('halo'));
    await wait(0);
    const copy = () => root.querySelector('.tr-foot button[aria-label="Copy result"]') as HTMLButtonElement;
    const copyIcon = copy().innerHTML;
    await act(async () => copy().click());
    expect(writeText).toHaveBeenCalledWith('halo');
    const checkIcon = copy().innerHTML;
    expect(checkIcon).not.toBe(copyIcon);
    await wait(1399);
    expect(copy().innerHTML).toBe(checkIcon);
    await wait(1);
    expect(copy().innerHTML).toBe(copyIcon);
  });
});

describe('swapped', () => {
  const result = { text: 'halo', detected: 'ja', source: 'google' as const };
  it.each([
    ['a fixed source', { text: 'hi', from: 'de', to: 'id' }, result, false, { text: 'halo', from: 'id', to: 'de' }],
    ['detection with a result', { text: 'hi', from: 'auto', to: 'id' }, result, false, { text: 'halo', from: 'id', to: 'ja' }],
    ['detection without one, target en', { text: 'hi', from: 'auto', to: 'en' }, null, false, { text: 'hi', from: 'en', to: 'id' }],
    ['detection without one, target id', { text: 'hi', from: 'auto', to: 'id' }, null, false, { text: 'hi', from: 'id', to: 'en' }],
    ['a running translation', { text: 'hi', from: 'de', to: 'id' }, result, true, { text: 'hi', from: 'id', to: 'de' }],
    // Latin is detected but not offered: the target list would show nothing.
    ['a detected language outside the list, target en', { text: 'salve', from: 'auto', to: 'en' }, { ...result, detected: 'la' }, false, { text: 'halo', from: 'en', to: 'id' }],
    ['a detected language outside the list, target id', { text: 'salve', from: 'auto', to: 'id' }, { ...result, detected: 'la' }, false, { text: 'halo', from: 'id', to: 'en' }],
  ])('%s', (_what, state, res, busy, expected) => {
    expect(swapped(state, res, busy)).toEqual(expected);
  });
});
