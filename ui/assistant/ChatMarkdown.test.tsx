import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { freshPage } from '../app/testSupport';
import { ChatMarkdown, manyBlocks } from './ChatMarkdown';
import { longBlockChars, paragraphLines } from './markdown';

// The real reader, counted: how many paragraphs or runs a draw reads again.
vi.mock('./markdown', async (actual) => {
  const real = await actual<typeof import('./markdown')>();
  return { ...real, paragraphLines: vi.fn(real.paragraphLines) };
});

let root: HTMLElement;

function draw(text: string): HTMLElement {
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<ChatMarkdown text={text} />, root));
  return root.querySelector('.md')!;
}

function redraw(text: string): HTMLElement {
  act(() => render(<ChatMarkdown text={text} />, root));
  return root.querySelector('.md')!;
}

/** What a paragraph run shows, its line breaks as line feeds. */
function shown(el: Element): string {
  return [...el.childNodes].map((n) => (n.nodeName === 'BR' ? '\n' : n.textContent)).join('');
}

const longLines = (from: number, n: number) =>
  Array.from({ length: n }, (_, i) => `line ${from + i} with **bold** and \`code\``).join('\n');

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
    expect(md.innerHTML).toContain('<p dir="auto">Hi <strong>there</strong><br>run <code>ls</code></p><div class="md-code"><pre>ls -la</pre>');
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

  it('draws a long paragraph in runs that hold every character, and reads again only the run that grew', () => {
    const text = `Intro\n\n${longLines(0, 900)}`;
    expect(text.length).toBeGreaterThan(longBlockChars);
    const md = draw(text);
    const [intro, para] = [...md.children];
    expect(intro?.outerHTML).toBe('<p dir="auto">Intro</p>');
    const runs = [...para!.children];
    expect(runs.length).toBeGreaterThan(5);
    expect(runs.every((r) => r.className === 'md-run')).toBe(true);
    expect(runs.map(shown).join('').replaceAll('bold', '**bold**').replaceAll('code', '`code`')).toBe(
      longLines(0, 900),
    );

    vi.mocked(paragraphLines).mockClear();
    const grown = redraw(`${text}\n${longLines(900, 3)}`);
    // The intro and every full run are left alone: one read, of the last run.
    expect(vi.mocked(paragraphLines).mock.calls).toHaveLength(1);
    const after = [...grown.children[1]!.children];
    expect(after.slice(0, runs.length - 1)).toEqual(runs.slice(0, -1));
    expect(shown(after.at(-1)!)).toContain('line 902 with');

    // The same answer drawn again reads nothing.
    vi.mocked(paragraphLines).mockClear();
    redraw(`${text}\n${longLines(900, 3)}`);
    expect(paragraphLines).not.toHaveBeenCalled();
  });

  it('draws an answer of many blocks in parts that hold each one in order, and reads again only the one that grew', () => {
    const paras = Array.from({ length: manyBlocks + 100 }, (_, i) => `para ${i} **b**`);
    const md = draw(`${paras.join('\n\n')}\n\n\`\`\`\nend()\n\`\`\``);
    const parts = [...md.children];
    expect(parts.length).toBeGreaterThan(2);
    expect(parts.every((p) => p.className === 'md-part')).toBe(true);
    expect([...md.querySelectorAll('.md-part > p')].map((p) => p.innerHTML)).toEqual(
      paras.map((p) => p.replace('**b**', '<strong>b</strong>')),
    );
    expect(md.querySelector('.md-part:last-child > .md-code pre')?.textContent).toBe('end()');

    vi.mocked(paragraphLines).mockClear();
    const grown = redraw(`${paras.join('\n\n')} more`);
    expect(vi.mocked(paragraphLines).mock.calls).toEqual([[`${paras.at(-1)} more`]]);
    expect([...grown.children].slice(0, -1)).toEqual(parts.slice(0, grown.children.length - 1));
    expect(grown.querySelector('.md-code')).toBeNull();
  });

  it('draws a long code box in runs and still copies and shows its whole text', () => {
    freshPage('en');
    const writeText = vi.fn().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { clipboard: { writeText } });
    const code = Array.from({ length: 1200 }, (_, i) => `x${i} = "<b>${i}</b>"`).join('\n');
    const md = draw(`\`\`\`py\n${code}\n\`\`\`\nafter`);
    const pre = md.querySelector('.md-code > pre')!;
    expect(pre.querySelectorAll(':scope > .md-run').length).toBeGreaterThan(5);
    expect(pre.textContent).toBe(code);
    expect(md.querySelector('b')).toBeNull();
    act(() => md.querySelector<HTMLButtonElement>('.md-copy')!.click());
    expect(writeText).toHaveBeenCalledWith(code);
    expect(md.lastElementChild?.outerHTML).toBe('<p dir="auto">after</p>');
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
