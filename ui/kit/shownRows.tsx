// Lists without a cap (tasks, muted apps, deck buttons, a day's events, pinned
// clips) may hold thousands of entries after years, or a hand edit. The list
// reaches one page further whenever its end scrolls into view (or its "more"
// row is clicked), and of what it has reached it draws only the blocks of rows
// within a screen of what shows; the blocks further off give way to a space as
// tall as they were measured, so neither memory nor the work of a frame grows
// with how far the user has scrolled. The block holding the keyboard focus
// stays drawn wherever it is, and on its first or last entry so does the block
// before or after, so Tab and Shift+Tab step into the next row and not past the
// rows left out. The row at the top of the view is held in place whenever the
// list's layout changes under it (a size or theme change, blocks drawn in place
// of a space of another height): WebKit has no scroll anchoring of its own.
import type { ComponentChild } from 'preact';
import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { localize } from '../i18n/language';
import { blocksMeeting, guessHeight, runHeight, segments } from './rowWindow';

/** Rows drawn at first and added by each further page: more than a panel shows. */
export const rowsPage = 60;

/** Rows drawn or left out together; a page holds whole blocks. */
export const rowsBlock = 20;

interface ShownRowsProps {
  /** How many entries the list holds. */
  count: number;
  /** Draws entry `i`, with its key. */
  row: (i: number) => ComponentChild;
  /** Entries per block; a list laid out in a grid takes a multiple of its column counts. */
  block?: number;
  /** Drawn after the last reached entry, in its block (a grid's "add" tile). */
  tail?: ComponentChild;
}

/** The nearest element around `el` that scrolls up and down, or null. */
function scrollerOf(el: HTMLElement): HTMLElement | null {
  for (let at: HTMLElement | null = el; at; at = at.parentElement) {
    const y = getComputedStyle(at).overflowY;
    if (y === 'auto' || y === 'scroll') return at;
  }
  return null;
}

const focusables = 'button:not([disabled]), a[href], input:not([disabled]), select, textarea, [tabindex]:not([tabindex="-1"])';

/** Where a list was last seen scrolled to, to hold it there while its layout changes. */
interface Place {
  /** The scroller's position: once the list is scrolled, it is the user's place that counts. */
  scrollTop: number;
  /** The row at the top of the view, when the list has been scrolled into and it is drawn. */
  row: Element | null;
  /** How far that row's top stood below the view's top. */
  offset: number;
}

/**
 * The place of a list scrolled to `scrollTop`, whose view starts at `top` on the page; `below` are
 * its drawn blocks from the first one reaching past that top, in order.
 */
function placeOf(list: HTMLElement, below: Element[], top: number, scrollTop: number): Place {
  const place = { scrollTop, row: null, offset: 0 };
  if (!list.firstElementChild || list.firstElementChild.getBoundingClientRect().top >= top) return place;
  for (const block of below) {
    for (const row of block.children) {
      const box = row.getBoundingClientRect();
      if (box.bottom > top) return { scrollTop, row, offset: box.top - top };
    }
  }
  return place;
}

/**
 * The blocks kept drawn for the page's focus, when it is inside `list`: its block, and the one
 * before or after when it is on the block's first or last entry, where Tab or Shift+Tab goes next.
 */
function focusedBlocks(list: HTMLElement): string {
  const at = document.activeElement;
  const block = at instanceof HTMLElement && list.contains(at) ? at.closest<HTMLElement>('[data-rows-block]') : null;
  if (!block) return '';
  const b = Number(block.dataset.rowsBlock);
  const kept = [b];
  if (block.firstElementChild?.contains(at)) kept.push(b - 1);
  if (block.lastElementChild?.contains(at)) kept.push(b + 1);
  return kept.join(' ');
}

/**
 * The rows of a list of `count` entries, drawn into the element around them (whose layout, flex
 * or grid, each block takes over), then the row that reaches one page further.
 */
export function ShownRows({ count, row, block = rowsBlock, tail }: ShownRowsProps) {
  const [reached, setReached] = useState(rowsPage);
  // Blocks drawn, [first, end); everything reached until the list's layout is known.
  const [range, setRange] = useState<readonly [number, number]>([0, Infinity]);
  // The blocks kept drawn for the keyboard focus, as `focusedBlocks` gives them.
  const [pinned, setPinned] = useState('');
  const heights = useRef<number[]>([]);
  const place = useRef<Place | null>(null);
  // Set when the list is to be drawn anew for a change it made itself; cleared once it is.
  const redrawn = useRef(false);
  const gap = useRef(0);
  const first = useRef<HTMLDivElement>(null);
  const shown = Math.min(count, reached);
  const blocks = Math.ceil(shown / block);

  // Reads the list's layout: measures the drawn blocks, then draws those within a screen of view.
  const update = useRef((drawnAnew?: boolean) => void drawnAnew);
  update.current = (drawnAnew = false) => {
    const list = first.current?.parentElement;
    const scroller = list && scrollerOf(list);
    // Without a layout (a hidden view, a page without one) what is drawn stays.
    if (!list || !scroller || scroller.clientHeight === 0) return;
    const viewTop = scroller.getBoundingClientRect().top + scroller.clientTop;
    // A change of layout alone leaves the place where it was; so does the list's own drawing, in
    // which WebKit may move a scroller whose view falls among blocks being swapped for spaces.
    const held = place.current;
    const scrolled = held !== null && Math.abs(scroller.scrollTop - held.scrollTop) >= 1;
    if (held && (drawnAnew || !scrolled)) {
      if (held.row && list.contains(held.row)) {
        const shift = held.row.getBoundingClientRect().top - viewTop - held.offset;
        if (Math.abs(shift) >= 1) scroller.scrollTop += shift;
      } else if (scrolled) {
        scroller.scrollTop = held.scrollTop;
      }
    }
    const known = heights.current;
    known.length = Math.min(known.length, blocks);
    // One measuring serves both the heights and the place: nothing is written in between.
    const below: Element[] = [];
    for (const el of list.querySelectorAll<HTMLElement>(':scope > [data-rows-block]')) {
      const box = el.getBoundingClientRect();
      const b = Number(el.dataset.rowsBlock);
      if (b < blocks) known[b] = box.height;
      if (box.bottom > viewTop) below.push(el);
    }
    gap.current = parseFloat(getComputedStyle(list).rowGap) || 0;
    const view = scroller.clientHeight;
    const top = viewTop - first.current!.getBoundingClientRect().top;
    const [from, to] = blocksMeeting(known, blocks, gap.current, top - view, top + 2 * view);
    place.current = placeOf(list, below, viewTop, scroller.scrollTop);
    const focused = focusedBlocks(list);
    if (from !== range[0] || to !== range[1] || focused !== pinned) redrawn.current = true;
    setRange((r) => (r[0] === from && r[1] === to ? r : [from, to]));
    setPinned(focused);
  };

  useLayoutEffect(() => {
    const drawnAnew = redrawn.current;
    redrawn.current = false;
    update.current(drawnAnew);
  });

  useEffect(() => {
    const list = first.current?.parentElement;
    const scroller = list && scrollerOf(list);
    if (!list || !scroller) return;
    const onChange = () => update.current();
    scroller.addEventListener('scroll', onChange, { passive: true });
    list.addEventListener('focusin', onChange);
    const resized = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(onChange);
    resized?.observe(scroller);
    // Rows that change height in place (another theme's fonts) change the list's.
    resized?.observe(list);
    return () => {
      scroller.removeEventListener('scroll', onChange);
      list.removeEventListener('focusin', onChange);
      resized?.disconnect();
    };
  }, [blocks > 0]);

  if (blocks === 0) return <>{tail}</>;
  const kept = pinned.split(' ').map(Number);
  const drawn = (b: number) => (b >= range[0] && b < range[1]) || (pinned !== '' && kept.includes(b));
  const guess = guessHeight(heights.current);
  const parts = segments(blocks, drawn).map((s, n) => {
    const ref = n === 0 ? first : undefined;
    if ('from' in s) {
      const height = runHeight(heights.current, s.from, s.to, gap.current, guess);
      return <div key={`s${s.from}`} ref={ref} class="rows-space" aria-hidden="true" style={{ height: `${height}px` }} />;
    }
    const end = Math.min(shown, (s.block + 1) * block);
    const rows = [];
    for (let i = s.block * block; i < end; i++) rows.push(row(i));
    return (
      <div key={`b${s.block}`} ref={ref} class="rows-block" data-rows-block={s.block}>
        {rows}
        {s.block === blocks - 1 && tail}
      </div>
    );
  });
  const onMore = () => {
    // The list may have been scrolled since its layout was last read (the "more" row is seen
    // before the scroll is heard): the window is placed where the list is now. The new rows
    // stand as a space of the usual height until the layout after them is read, which draws
    // those of them near what shows.
    update.current();
    redrawn.current = true;
    setReached((n) => n + rowsPage);
  };
  return (
    <>
      {parts}
      {shown < count && <MoreRows key="more" left={count - shown} onMore={onMore} />}
    </>
  );
}

function MoreRows({ left, onMore }: { left: number; onMore: () => void }) {
  const ref = useRef<HTMLButtonElement>(null);
  const latest = useRef(onMore);
  latest.current = onMore;
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === 'undefined') return;
    // Made again for every page, so a row still in view after one page asks for the next.
    const io = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) latest.current();
    });
    io.observe(el);
    return () => io.disconnect();
  }, [left]);
  useLayoutEffect(() => {
    const el = ref.current;
    // Run before the row leaves the page, once everything is reached: a keyboard user who went on
    // through it stays in the list (on its last control, or the list itself) instead of on the page.
    return () => {
      if (!el || document.activeElement !== el || !el.parentElement) return;
      const controls = [...el.parentElement.querySelectorAll<HTMLElement>(focusables)].filter((c) => c !== el);
      const scroller = scrollerOf(el.parentElement);
      const next = controls.at(-1) ?? (scroller && scroller.tabIndex >= 0 ? scroller : null);
      next?.focus({ preventScroll: true });
    };
  }, []);
  return (
    <button type="button" ref={ref} class="linklike more-rows" onClick={() => latest.current()}>
      {localize('Tampilkan {n} lagi', { n: Math.min(left, rowsPage) })}
    </button>
  );
}
