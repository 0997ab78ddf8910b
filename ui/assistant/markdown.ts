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

function paragraphs(stretch: string): Block[] {
  return stretch
    .split(/\n{2,}/)
    .filter((p) => p.trim() !== '')
    .map((p) => ({ kind: 'para', lines: p.split('\n').map(inlinePieces) }));
}

/** The blocks of an answer, in order. */
export function parseMarkdown(text: string): Block[] {
  const out: Block[] = [];
  let at = 0;
  for (const m of text.matchAll(fence)) {
    out.push(...paragraphs(text.slice(at, m.index)));
    out.push({ kind: 'code', code: (m[1] ?? '').trimEnd() });
    at = m.index + m[0].length;
  }
  out.push(...paragraphs(text.slice(at)));
  return out;
}
