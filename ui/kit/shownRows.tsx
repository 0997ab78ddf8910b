// Lists without a cap (tasks, muted apps, deck buttons, a day's events) may
// hold thousands of entries after years, or a hand edit. Drawing them all
// would keep the view from opening, so a list draws one page and the next one
// whenever its end scrolls into view (or its "more" row is clicked).
import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { localize } from '../i18n/language';

/** Rows drawn at first and added by each further page: more than a panel shows. */
export const rowsPage = 60;

export interface ShownRows {
  /** How many of the list's entries to draw. */
  shown: number;
  /** The row after the drawn ones that draws the next page; null when all are drawn. */
  more: JSX.Element | null;
}

/** The part of a list of `total` entries to draw now. */
export function useShownRows(total: number, page = rowsPage): ShownRows {
  const [pages, setPages] = useState(1);
  const shown = Math.min(total, pages * page);
  const more = shown < total ? <MoreRows left={total - shown} page={page} onMore={() => setPages((n) => n + 1)} /> : null;
  return { shown, more };
}

function MoreRows({ left, page, onMore }: { left: number; page: number; onMore: () => void }) {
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
  return (
    <button type="button" ref={ref} class="linklike more-rows" onClick={() => latest.current()}>
      {localize('Tampilkan {n} lagi', { n: Math.min(left, page) })}
    </button>
  );
}
