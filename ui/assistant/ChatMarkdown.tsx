// Draws an answer's blocks as Preact nodes. Every text goes in as a text node,
// so nothing an answer holds can become markup.
//
// A streamed answer is drawn again as it grows, so what did not change is not
// read or laid out again: each block is skipped while its text stays the same,
// a long block is drawn in runs and an answer of many blocks in parts, of which
// only the growing last one changes. Runs and parts out of sight are not laid
// out at all (content-visibility), so a million characters cost the web view
// little more than the screenful in view.
import { Component, type ComponentChildren } from 'preact';
import { localize } from '../i18n/language';
import { Icon } from '../kit/icons';
import {
  cutRuns,
  groupBlocks,
  inlinePieces,
  longBlockChars,
  paragraphLines,
  rawBlocks,
  type Piece,
  type RawBlock,
} from './markdown';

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

function lineNodes(text: string): ComponentChildren {
  return paragraphLines(text).map((pieces, j) => [j > 0 && <br key={`b${j}`} />, ...pieces.map(pieceNode)]);
}

/** About how tall a run is before it has been laid out, so the scroll bar is near right. */
function runHeight(text: string): string {
  let lines = 1;
  for (let at = text.indexOf('\n'); at !== -1; at = text.indexOf('\n', at + 1)) lines++;
  return `auto ${(lines + Math.floor(text.length / 120)) * 1.5}em`;
}

/** One run of a long block, drawn again only when its text changed. */
class Run extends Component<{ text: string; code: boolean }> {
  override shouldComponentUpdate(next: { text: string; code: boolean }): boolean {
    return next.text !== this.props.text || next.code !== this.props.code;
  }

  override render() {
    const { text, code } = this.props;
    return (
      <span class="md-run" style={{ containIntrinsicBlockSize: runHeight(text) }}>
        {code ? text : lineNodes(text)}
      </span>
    );
  }
}

/** A block's text: whole when short, else in runs. */
function blockBody(text: string, code: boolean): ComponentChildren {
  if (text.length <= longBlockChars) return code ? text : lineNodes(text);
  return cutRuns(text).map((run, i) => <Run key={i} text={run} code={code} />);
}

function CodeBox({ code }: { code: string }) {
  const label = localize('Salin kode');
  return (
    <div class="md-code">
      <pre>{blockBody(code, true)}</pre>
      <button type="button" class="icon-btn sm md-copy" title={label} aria-label={label} onClick={() => copyCode(code)}>
        <Icon name="copy" size={12} />
      </button>
    </div>
  );
}

/** One block, drawn again only when its text changed. */
class MarkdownBlock extends Component<RawBlock> {
  override shouldComponentUpdate(next: RawBlock): boolean {
    return next.text !== this.props.text || next.kind !== this.props.kind;
  }

  override render() {
    const { kind, text } = this.props;
    return kind === 'code' ? <CodeBox code={text} /> : <p dir="auto">{blockBody(text, false)}</p>;
  }
}

function sameBlocks(a: readonly RawBlock[], b: readonly RawBlock[]): boolean {
  return a.length === b.length && a.every((x, i) => x.text === b[i]?.text && x.kind === b[i]?.kind);
}

/** Some blocks of an answer of many, drawn again only when one of them changed. */
class Part extends Component<{ blocks: RawBlock[] }> {
  override shouldComponentUpdate(next: { blocks: RawBlock[] }): boolean {
    return !sameBlocks(next.blocks, this.props.blocks);
  }

  override render() {
    const { blocks } = this.props;
    return (
      <div class="md-part" style={{ containIntrinsicBlockSize: runHeight(blocks.map((b) => b.text).join('\n\n')) }}>
        {blocks.map((b, i) => (
          <MarkdownBlock key={i} kind={b.kind} text={b.text} />
        ))}
      </div>
    );
  }
}

/** From this many blocks on, an answer is drawn in parts, and those out of sight are not laid out. */
export const manyBlocks = 200;

/** An answer, drawn again only when its text changed (an earlier one stays as it is while the last one grows). */
export class ChatMarkdown extends Component<{ text: string }> {
  override shouldComponentUpdate(next: { text: string }): boolean {
    return next.text !== this.props.text;
  }

  override render() {
    const blocks = rawBlocks(this.props.text);
    if (blocks.length >= manyBlocks) {
      return (
        <div class="md md-parts">
          {groupBlocks(blocks).map((part, i) => (
            <Part key={i} blocks={part} />
          ))}
        </div>
      );
    }
    return (
      <div class="md">
        {blocks.map((b, i) => (
          <MarkdownBlock key={i} kind={b.kind} text={b.text} />
        ))}
      </div>
    );
  }
}
