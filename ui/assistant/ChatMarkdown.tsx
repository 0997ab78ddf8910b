// Draws an answer's blocks as Preact nodes. Every text goes in as a text node,
// so nothing an answer holds can become markup.
import type { ComponentChildren } from 'preact';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import { inlinePieces, parseMarkdown, type Piece } from './markdown';

function pieceNode(p: Piece, key: number) {
  if (p.kind === 'code') return <code key={key}>{p.text}</code>;
  if (p.kind === 'bold') return <strong key={key}>{p.text}</strong>;
  return p.text;
}

/** One line's text, inline code and bold. */
export function renderInlineMarkdown(line: string): ComponentChildren {
  return inlinePieces(line).map(pieceNode);
}

function copyCode(code: string) {
  // A refused clipboard (or none at all) leaves nothing to tell the user.
  try {
    void navigator.clipboard?.writeText(code).catch(() => {});
  } catch {
    // ignored as above
  }
}

function CodeBox({ code }: { code: string }) {
  const label = localize('Salin kode');
  return (
    <div class="md-code">
      <pre>{code}</pre>
      <button type="button" class="icon-btn sm md-copy" title={label} aria-label={label} onClick={() => copyCode(code)}>
        <Icon name="copy" size={12} />
      </button>
    </div>
  );
}

export function ChatMarkdown({ text }: { text: string }) {
  return (
    <div class="md">
      {parseMarkdown(text).map((b, i) =>
        b.kind === 'code' ? (
          <CodeBox key={i} code={b.code} />
        ) : (
          <p key={i}>
            {b.lines.map((pieces, j) => [j > 0 && <br key={`b${j}`} />, ...pieces.map(pieceNode)])}
          </p>
        ),
      )}
    </div>
  );
}
