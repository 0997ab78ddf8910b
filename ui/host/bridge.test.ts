import { afterEach, describe, expect, it, vi } from 'vitest';
import * as bridge from './bridge';
import { connectBridge, invokeSafe, invokeStrict, listenPayload, openUrl } from './bridge';
import { createMockBridge } from './mockBridge';

afterEach(() => connectBridge({}));

describe('in a plain browser', () => {
  it('sends nothing and answers like a desktop-less page', async () => {
    connectBridge({});
    expect(bridge.isDesktop).toBe(false);
    expect(bridge.hostPlatform()).toBeNull();
    expect(await invokeSafe('get_media', {})).toBeNull();
    await expect(invokeStrict('autostart_set', { enabled: true })).rejects.toThrow(
      new Error('hanya tersedia di aplikasi desktop'),
    );
    const off = await listenPayload('sys://stats', () => {
      throw new Error('never called');
    });
    expect(() => off()).not.toThrow();
    expect(() => openUrl('https://example.com')).not.toThrow();
  });

  it('treats a null bridge property as absent', () => {
    connectBridge({ __NIMBARA__: null });
    expect(bridge.isDesktop).toBe(false);
  });
});

describe('inside the desktop shell', () => {
  function desktop() {
    const mock = createMockBridge('linux');
    connectBridge({ __NIMBARA__: mock });
    return mock;
  }

  it('passes the command and its arguments and answers the result', async () => {
    const mock = desktop();
    mock.answer('secret_has', ({ name }) => name === 'ai-openai');
    expect(bridge.isDesktop).toBe(true);
    expect(bridge.hostPlatform()).toBe('linux');
    expect(await invokeSafe('secret_has', { name: 'ai-openai' })).toBe(true);
    expect(await invokeStrict('secret_has', { name: 'ai-anthropic' })).toBe(false);
    expect(mock.calls).toEqual([
      { cmd: 'secret_has', args: { name: 'ai-openai' } },
      { cmd: 'secret_has', args: { name: 'ai-anthropic' } },
    ]);
  });

  it('turns a failed safe call into null and a console warning', async () => {
    const mock = desktop();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    mock.fail('fetch_text', 'server menjawab HTTP 503');
    expect(await invokeSafe('fetch_text', { url: 'https://x.test' })).toBeNull();
    expect(warn).toHaveBeenCalledWith('[invoke fetch_text]', 'server menjawab HTTP 503');
    // A null result and a failure look the same to the caller.
    expect(await invokeSafe('set_visible', { visible: true })).toBeNull();
  });

  it.each([
    ['a plain text', 'kombinasi tidak valid: ctrl+', 'kombinasi tidak valid: ctrl+'],
    ['an object with a message', { message: 'monitor tidak ditemukan' }, 'monitor tidak ditemukan'],
    ['any other value', 42, '42'],
  ])('gives a strict caller the error text from %s', async (_, rejection, message) => {
    const mock = desktop();
    mock.answer('set_hotkey', () => Promise.reject(rejection));
    const err = await invokeStrict('set_hotkey', { combo: 'ctrl+' }).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(Error);
    expect((err as Error).message).toBe(message);
  });

  it('hands listeners the payload alone until unsubscribed', async () => {
    const mock = desktop();
    const seen: unknown[] = [];
    const off = await listenPayload('clip://new', (text) => seen.push(text));
    mock.emit('clip://new', 'halo');
    off();
    mock.emit('clip://new', 'lagi');
    expect(seen).toEqual(['halo']);
    expect(mock.listenerCount('clip://new')).toBe(0);
  });

  it('opens addresses through open_url and ignores its failure', async () => {
    const mock = desktop();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
    mock.fail('open_url', 'hanya http/https');
    openUrl('ftp://x');
    await vi.waitFor(() => expect(mock.calls).toEqual([{ cmd: 'open_url', args: { url: 'ftp://x' } }]));
  });
});
