import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { ChatMarkdown } from './ChatMarkdown';

let root: HTMLElement;

function draw(text: string): HTMLElement {
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<ChatMarkdown text={text} />, root));
  return root.querySelector('.md')!;
}

afterEach(() => {
  act(() => render(null, root));
  root.remove();
  vi.unstubAllGlobals();
});

// What the renderer may make; the copy button and its icon come with every code box.
const allowed = new Set(['DIV', 'P', 'PRE', 'CODE', 'STRONG', 'BR', 'BUTTON', 'svg', 'path']);

function tags(el: Element): string[] {
  return [...el.querySelectorAll('*')].map((e) => e.tagName);
}

describe('ChatMarkdown', () => {
  it('draws paragraphs, line breaks, inline code, bold and a code box', () => {
    const md = draw('Hi **there**\nrun `ls`\n\n```sh\nls -la\n```');
    expect(md.innerHTML).toContain('<p>Hi <strong>there</strong><br>run <code>ls</code></p><div class="md-code"><pre>ls -la</pre>');
    expect(md.querySelector('.md-code > pre')?.textContent).toBe('ls -la');
  });

  it.each([
    ['a script tag', '<script>alert(1)</script>'],
    ['an image with a handler', '<img src=x onerror="alert(1)">'],
    ['a javascript link', '[x](javascript:alert(1))'],
    ['an escaped entity', '&lt;b&gt; &amp;'],
    ['HTML in a fence', '```html\n<iframe src="https://x.test"></iframe>\n```'],
    ['HTML in bold and code', '**<b>bold</b>** `<i>code</i>`'],
    ['an unclosed fence with markup', 'a\n```\n<svg onload=alert(1)>'],
  ])('keeps %s as literal text', (_, text) => {
    const md = draw(text);
    expect(tags(md).every((t) => allowed.has(t)), tags(md).join(',')).toBe(true);
    expect(md.querySelector('a, img, script, iframe, b, i')).toBeNull();
    // Every character of the answer is still there, entities undecoded.
    const shown = md.textContent ?? '';
    for (const word of text.match(/[<>&;=()[\]]|[a-z]+/g) ?? []) {
      if (!['html', 'x'].includes(word)) expect(shown).toContain(word);
    }
  });

  it('copies the code box text and shrugs off a refused clipboard', async () => {
    freshPage('en');
    const writeText = vi.fn().mockRejectedValueOnce(new Error('denied')).mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const md = draw('```\nx = 1   \n\n```');
    const copy = md.querySelector<HTMLButtonElement>('.md-copy')!;
    expect(copy.title).toBe('Copy code');
    act(() => copy.click());
    act(() => copy.click());
    await Promise.resolve();
    expect(writeText.mock.calls).toEqual([['x = 1'], ['x = 1']]);
  });
});
