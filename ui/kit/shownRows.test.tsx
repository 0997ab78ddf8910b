// The window of a long list over a laid-out page: the page's geometry is
// played by a small layout of our own (rows one under another, each as tall as
// its data-h), since the test page lays nothing out.
import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { rowsBlock, rowsPage, ShownRows } from './shownRows';

const view = 300;
const total = 2_000;
/** Rows of several heights, as wrapped text gives. */
const rowHeight = (i: number) => 30 + (i % 5) * 12;

let list: HTMLElement;
let scrollTop = 0;

function heightOf(el: HTMLElement): number {
  if (el.classList.contains('rows-space')) return parseFloat(el.style.height) || 0;
  if (el.dataset.rowsBlock !== undefined) return [...el.children].reduce((sum, row) => sum + heightOf(row as HTMLElement), 0);
  return Number(el.dataset.h ?? 20);
}

/** The list's content laid out from its top, as the test's layout has it. */
function contentHeight(): number {
  return [...list.children].reduce((sum, el) => sum + heightOf(el as HTMLElement), 0);
}

function topOf(el: HTMLElement): number {
  if (el === list) return 0;
  const parent = el.parentElement!;
  let top = topOf(parent) - (parent === list ? scrollTop : 0);
  for (let at = el.previousElementSibling; at; at = at.previousElementSibling) top += heightOf(at as HTMLElement);
  return top;
}

beforeEach(() => {
  scrollTop = 0;
  list = document.createElement('div');
  list.style.overflowY = 'auto';
  Object.defineProperty(list, 'clientHeight', { value: view });
  document.body.append(list);
  vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
    const top = topOf(this);
    const height = this === list ? view : heightOf(this);
    return { top, bottom: top + height, height, left: 0, right: 0, width: 0, x: 0, y: top, toJSON: () => ({}) };
  });
});

afterEach(() => {
  act(() => render(null, list));
  list.remove();
  vi.restoreAllMocks();
});

function mount(count: number) {
  act(() =>
    render(
      <ShownRows
        count={count}
        row={(i) => (
          <button type="button" key={i} data-i={i} data-h={rowHeight(i)}>
            {i}
          </button>
        )}
      />,
      list,
    ),
  );
}

function scrollTo(y: number) {
  scrollTop = Math.max(0, Math.min(y, contentHeight() - view));
  act(() => void list.dispatchEvent(new Event('scroll')));
}

const drawn = () => [...list.querySelectorAll<HTMLElement>('[data-i]')].map((el) => Number(el.dataset.i));
const more = () => list.querySelector<HTMLElement>('.more-rows');
const sumHeights = (n: number) => Array.from({ length: n }, (_, i) => rowHeight(i)).reduce((a, b) => a + b, 0);

/** Scrolls to the end and asks for the next page until the whole list is reached. */
function reachTheEnd() {
  for (let guard = 0; more() && guard < total; guard++) {
    scrollTo(Infinity);
    act(() => more()!.click());
  }
  scrollTo(Infinity);
}

describe('ShownRows over a laid-out list', () => {
  it('draws only the rows within a screen of view, however far the list is scrolled', () => {
    mount(total);
    expect(drawn()).toEqual(Array.from({ length: rowsBlock }, (_, i) => i));
    reachTheEnd();
    const rows = drawn();
    expect(rows).toContain(total - 1);
    expect(rows.length).toBeLessThanOrEqual(3 * rowsBlock);
    // The spaces stand for exactly the rows measured when they were drawn.
    expect(contentHeight()).toBe(sumHeights(total));
  });

  it('draws the rows that show after a jump back into the middle', () => {
    mount(total);
    reachTheEnd();
    const y = sumHeights(total / 2) + 7;
    scrollTo(y);
    const shownAt = drawn().find((i) => {
      const top = topOf(list.querySelector<HTMLElement>(`[data-i="${i}"]`)!) + scrollTop;
      return top <= y && y < top + rowHeight(i);
    });
    expect(shownAt).toBe(total / 2);
    expect(drawn().length).toBeLessThanOrEqual(3 * rowsBlock);
    expect(contentHeight()).toBe(sumHeights(total));
  });

  it('keeps the focused row drawn when the list scrolls away from it, and its neighbours on coming back', () => {
    mount(total);
    reachTheEnd();
    const last = list.querySelector<HTMLElement>(`[data-i="${total - 1}"]`)!;
    last.focus();
    scrollTo(0);
    expect(drawn()).toContain(0);
    expect(drawn()).toContain(total - 1);
    expect(document.activeElement).toBe(last);
    expect(contentHeight()).toBe(sumHeights(total));
    scrollTo(Infinity);
    expect(drawn()).toContain(total - 2);
    expect(drawn()).not.toContain(0);
  });

  it('offers the next page, and no more once everything is reached', () => {
    mount(rowsPage + 5);
    expect(more()?.textContent).toBe('Show 5 more');
    scrollTo(Infinity);
    act(() => more()!.click());
    expect(more()).toBeNull();
    scrollTo(Infinity);
    expect(drawn()).toContain(rowsPage + 4);
  });

  it('leaves the focus in the list when its focused "more" row goes', () => {
    mount(rowsPage + 5);
    more()!.focus();
    act(() => more()!.click());
    expect(more()).toBeNull();
    expect(list.contains(document.activeElement)).toBe(true);
  });

  it('follows a list that shrinks under it', () => {
    mount(total);
    reachTheEnd();
    mount(30);
    scrollTo(Infinity);
    expect(drawn()).toContain(29);
    expect(Math.max(...drawn())).toBe(29);
    expect(contentHeight()).toBe(sumHeights(30));
  });
});
