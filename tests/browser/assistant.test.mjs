// The assistant in Debian's Chromium against a fake host that streams answers
// when told to: typing and Enter, the growing answer, Stop, an error line, the
// key banner and the AI tab's key row. Screenshots go to NIMBARA_SHOTS (or a
// temporary folder) for a look.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchPage, watchedPage } from './chromium.mjs';

const shots = process.env.NIMBARA_SHOTS ?? mkdtempSync(join(tmpdir(), 'nimbara-assistant-'));

/** Installed before any page script: keeps keys in a set, records calls and lets the test emit events. */
function fakeHost(storedKeys) {
  const keys = new Set(storedKeys);
  const listeners = new Map();
  window.__calls = [];
  window.__emit = (event, payload) => (listeners.get(event) ?? []).forEach((cb) => cb(payload));
  window.__NIMBARA__ = {
    platform: 'linux',
    async invoke(cmd, args) {
      window.__calls.push({ cmd, args });
      if (cmd === 'secret_has') return keys.has(args.name);
      if (cmd === 'secret_set') {
        if (args.value.includes('locked')) throw 'Cannot create an item in a locked collection';
        keys.add(args.name);
      }
      if (cmd === 'secret_delete') keys.delete(args.name);
      if (cmd === 'autostart_get') return false;
      return null;
    },
    async listen(event, cb) {
      if (!listeners.has(event)) listeners.set(event, []);
      listeners.get(event).push(cb);
      return () => {};
    },
  };
}

describe('assistant in Chromium', () => {
  let server;
  let browser;
  let context;

  before(async () => {
    browser = await launchPage({ viewport: { width: 860, height: 470 } });
    ({ server, context } = browser);
  });

  after(async () => {
    await browser?.close();
    console.log(`# screenshots in ${shots}`);
  });

  async function open({ keys = ['ai-anthropic'], lang = 'en', theme = 'parang', data = null } = {}) {
    const page = await watchedPage(context);
    await page.addInitScript(fakeHost, keys);
    // Seeded before the page's first script runs, once per tab: a page started on the previous
    // test's storage and then reloaded could still write its own record over the seed.
    await page.addInitScript(
      ([l, t, d]) => {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
        localStorage.clear();
        localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: l, theme: t }));
        if (d) localStorage.setItem('nimbara.data.v1', JSON.stringify(d));
      },
      [lang, theme, data],
    );
    await page.goto(server.url);
    await page.waitForSelector('.stage .pill');
    await page.evaluate(() => window.__nimbaraTest.uiStore.set({ mode: 'open', pinned: true, view: 'ai' }));
    await page.waitForSelector('.ai .ai-input textarea');
    return page;
  }

  const chatCalls = (page) => page.evaluate(() => window.__calls.filter((c) => c.cmd === 'ai_chat').map((c) => c.args));
  const busyId = (page) =>
    page.evaluate(() => window.__calls.filter((c) => c.cmd === 'ai_chat').at(-1)?.args.id ?? null);
  const emit = (page, event, payload) => page.evaluate(([e, p]) => window.__emit(e, p), [event, payload]);
  const shot = async (page, name) => {
    // Let entry animations end so the picture shows what stays.
    await page.evaluate(() => Promise.all(document.getAnimations().filter((a) => a.effect?.getComputedTiming().iterations !== Infinity).map((a) => a.finished)));
    await page.screenshot({ path: join(shots, name) });
  };

  it('sends on Enter, streams the answer with its markdown, and Stop keeps what came', async () => {
    const page = await open();
    const input = page.locator('.ai-input textarea');
    await input.click();
    await input.pressSequentially('How do I list files?');
    await input.press('Shift+Enter');
    await input.pressSequentially('In a shell.');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.msg.assistant .typing');
    const [args] = await chatCalls(page);
    assert.deepEqual(args.messages, [{ role: 'user', content: 'How do I list files?\nIn a shell.' }]);
    assert.equal(await input.inputValue(), '');
    await shot(page, 'assistant-typing.png');

    const id = await busyId(page);
    for (const text of ['Use **ls**', ' with `-la`:\n\n```sh\nls -la\n', '```\nThen <img src=x onerror=alert(1)> read.'])
      await emit(page, 'ai://delta', { id, text });
    await page.waitForSelector('.msg.assistant pre');
    assert.equal(await page.locator('.msg.assistant strong').textContent(), 'ls');
    assert.equal(await page.locator('.msg.assistant pre').textContent(), 'ls -la');
    assert.equal(await page.locator('.msg.assistant img').count(), 0);
    assert.match(await page.locator('.msg.assistant .bubble').textContent(), /<img src=x onerror=alert\(1\)>/);
    assert.equal(await page.getAttribute('.ai-act', 'title'), 'Stop');
    await shot(page, 'assistant-streaming.png');

    await page.click('.ai-act');
    await page.waitForFunction(() => document.querySelector('.ai-act')?.title === 'Send');
    await emit(page, 'ai://delta', { id, text: ' LATE' });
    await emit(page, 'ai://done', { id, error: 'koneksi terputus: late' });
    const calls = await page.evaluate(() => window.__calls.map((c) => c.cmd));
    assert.ok(calls.includes('ai_cancel'));
    const answer = await page.locator('.msg.assistant .bubble').textContent();
    assert.ok(!answer.includes('LATE') && answer.endsWith('read.'), answer);
    assert.equal(await page.locator('.msg.assistant .err').count(), 0);
    assert.deepEqual(page.problems, []);
  });

  it('shows a failed answer with its error under it', async () => {
    const page = await open({ lang: 'id', theme: 'paper' });
    await page.fill('.ai-input textarea', 'Halo');
    await page.press('.ai-input textarea', 'Enter');
    const id = await busyId(page);
    await emit(page, 'ai://delta', { id, text: 'Sebagian jawa' });
    await emit(page, 'ai://done', { id, error: 'HTTP 429: rate limit reached' });
    await page.waitForSelector('.msg.assistant .err');
    assert.equal(await page.locator('.msg.assistant .err').textContent(), 'HTTP 429: rate limit reached');
    await shot(page, 'assistant-error.png');
  });

  it('banners a missing key, leads to the AI tab and saves a key there', async () => {
    const page = await open({ keys: [] });
    await page.waitForSelector('.ai-banner');
    assert.equal(await page.locator('.ai-banner span').textContent(), 'API key Claude is not set.');
    await page.fill('.ai-input textarea', 'hi');
    assert.equal(await page.isDisabled('.ai-act'), true);
    await shot(page, 'assistant-no-key.png');

    await page.click('.ai-banner button');
    await page.waitForSelector('.ai-form');
    await shot(page, 'assistant-settings-top.png');
    await page.fill('.ai-key input', 'locked-key');
    await page.click('.ai-key .btn.on');
    await page.waitForSelector('.ai-status');
    assert.equal(await page.locator('.ai-status').textContent(), "Couldn't save: Cannot create an item in a locked collection");
    await page.fill('.ai-key input', 'sk-real');
    await page.click('.ai-key .btn.on');
    await page.waitForFunction(() => document.querySelector('.ai-status')?.textContent === 'Saved in the system keyring.');
    assert.equal(await page.inputValue('.ai-key input'), '');
    assert.equal(await page.getAttribute('.ai-key input', 'type'), 'password');
    const stored = await page.evaluate(() => Object.values(localStorage).join('\n'));
    assert.ok(!stored.includes('sk-real'));
    await shot(page, 'assistant-settings.png');

    await page.selectOption('.ai-sel', 'ollama');
    await page.waitForFunction(() => document.querySelector('#ai-base')?.value === 'http://localhost:11434/v1');
    assert.match(await page.locator('.ai-form .ai-lbl').nth(2).textContent(), /\(optional\)/);
    await shot(page, 'assistant-settings-ollama.png');
    assert.deepEqual(page.problems, []);
  });

  it('offers the quick prompts on the newest clip', async () => {
    const page = await open({ data: { clips: [{ text: 'Selamat pagi semuanya', at: 1 }] } });
    await page.waitForSelector('.ai-empty .chips button');
    await shot(page, 'assistant-empty.png');
    await page.click('.ai-empty .chips button >> nth=1');
    const [args] = await chatCalls(page);
    assert.equal(args.messages.at(-1).content, 'Translate to English:\n\nSelamat pagi semuanya');
  });
});
