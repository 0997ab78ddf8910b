// The little markdown an answer may carry: fenced code, paragraphs with line
// breaks, inline code and bold. Everything else stays text, so a provider's
// answer can never become markup, a link or an entity.

export type Piece = { kind: 'text' | 'code' | 'bold'; text: string };

export type Block = { kind: 'code'; code: string } | { kind: 'para'; lines: Piece[][] };

// An unclosed fence runs to the end of the answer. The line feed that ends the
// closing fence's line belongs to the fence, or every block would be followed
// by an empty line.
const fence = /```[A-Za-z0-9_+-]*\n?([\s\S]*?)(?:```\n?|$)/g;
// One capture group, so split() keeps the matched pieces between the plain ones.
const inline = /(`[^`\n]+`|\*\*[^*\n]+\*\*)/;

/** Splits one line into plain, code and bold pieces. */
export function inlinePieces(line: string): Piece[] {
  const out: Piece[] = [];
  for (const part of line.split(inline)) {
    if (part === '') continue;
    // Judged by its shape alone, whether the pattern matched it or not.
    if (part.length > 2 && part.startsWith('`') && part.endsWith('`')) {
      out.push({ kind: 'code', text: part.slice(1, -1) });
    } else if (part.length > 4 && part.startsWith('**') && part.endsWith('**')) {
      out.push({ kind: 'bold', text: part.slice(2, -2) });
    } else {
      out.push({ kind: 'text', text: part });
    }
  }
  return out;
}

/** An answer's blocks before their lines are read: a code block's text or a paragraph's. */
export type RawBlock = { kind: 'code' | 'para'; text: string };

function paragraphs(stretch: string): RawBlock[] {
  return stretch
    .split(/\n{2,}/)
    .filter((p) => p.trim() !== '')
    .map((p) => ({ kind: 'para', text: p }));
}

/** The blocks of an answer, in order, each still as text. */
export function rawBlocks(text: string): RawBlock[] {
  const out: RawBlock[] = [];
  let at = 0;
  for (const m of text.matchAll(fence)) {
    out.push(...paragraphs(text.slice(at, m.index)));
    out.push({ kind: 'code', text: (m[1] ?? '').trimEnd() });
    at = m.index + m[0].length;
  }
  out.push(...paragraphs(text.slice(at)));
  return out;
}

/** A paragraph's lines, each split into its pieces. */
export function paragraphLines(text: string): Piece[][] {
  return text.split('\n').map(inlinePieces);
}

/** The blocks of an answer, in order. */
export function parseMarkdown(text: string): Block[] {
  return rawBlocks(text).map((b) =>
    b.kind === 'code' ? { kind: 'code', code: b.text } : { kind: 'para', lines: paragraphLines(b.text) },
  );
}

/** Blocks up to this many characters are drawn whole; longer ones in runs. */
export const longBlockChars = 10_000;
/** The most characters in one run of a long block. */
export const runChars = 2_000;

/**
 * A block's text cut into runs of at most `most` characters, each ending just
 * after a line feed where one is in reach (a line longer than a run is cut
 * inside, never within a surrogate pair). A run's end depends only on the text
 * before it, so as an answer grows its earlier runs stay as they were and only
 * the last one changes. Joined, the runs give the text back.
 */
export function cutRuns(text: string, most = runChars): string[] {
  const out: string[] = [];
  let at = 0;
  while (text.length - at > most) {
    let end = text.lastIndexOf('\n', at + most - 1) + 1;
    if (end <= at) {
      end = at + most;
      const last = text.charCodeAt(end - 1);
      if (last >= 0xd800 && last <= 0xdbff && end - 1 > at) end--;
    }
    out.push(text.slice(at, end));
    at = end;
  }
  out.push(text.slice(at));
  return out;
}

/**
 * Blocks grouped into parts: a part closes with the block that brings it to
 * `most` characters. A part's end depends only on the blocks in it, and only
 * the last block of an answer can still grow, so as an answer grows its
 * earlier parts stay as they were. In order, the parts hold every block.
 */
export function groupBlocks(blocks: readonly RawBlock[], most = runChars): RawBlock[][] {
  const out: RawBlock[][] = [];
  let part: RawBlock[] = [];
  let size = 0;
  for (const block of blocks) {
    part.push(block);
    size += block.text.length;
    if (size >= most) {
      out.push(part);
      part = [];
      size = 0;
    }
  }
  if (part.length > 0) out.push(part);
  return out;
}
