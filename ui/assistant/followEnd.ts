// Keeps a scrolling list at its end: after every change of what it shows, and
// whenever the list or one of its items changes size while it stood at its end
// (a banner appearing under it, a late font or code block laying out). A list
// the user has scrolled up is left where it is until what it shows changes.
import type { RefObject } from 'preact';
import { useEffect, useLayoutEffect, useRef } from 'preact/hooks';

/** How far from the end still counts as at the end, in px (rounding of scroll positions). */
const slack = 2;

function toEnd(list: HTMLElement): void {
  list.scrollTop = list.scrollHeight;
}

export function useFollowEnd(list: RefObject<HTMLElement>, shown: unknown): void {
  const atEnd = useRef(true);
  const sizes = useRef<ResizeObserver | null>(null);

  useEffect(() => {
    const el = list.current;
    if (!el) return undefined;
    const onScroll = () => {
      atEnd.current = el.scrollHeight - el.scrollTop - el.clientHeight <= slack;
    };
    el.addEventListener('scroll', onScroll, { passive: true });
    if (typeof ResizeObserver === 'function') {
      sizes.current = new ResizeObserver(() => {
        if (atEnd.current) toEnd(el);
      });
      sizes.current.observe(el);
      for (const item of el.children) sizes.current.observe(item);
    }
    return () => {
      el.removeEventListener('scroll', onScroll);
      sizes.current?.disconnect();
      sizes.current = null;
    };
  }, [list]);

  useLayoutEffect(() => {
    const el = list.current;
    if (!el) return;
    atEnd.current = true;
    toEnd(el);
    for (const item of el.children) sizes.current?.observe(item);
  }, [list, shown]);
}
