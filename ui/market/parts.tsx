// Small pieces the ticker, list, detail and home card share.
import { Pct, Sparkline } from '../kit/primitives';
import type { Quote } from '../host/contract';
import { sparkUp } from './derive';

/** The change chip; a value the host could not give reads as a dash. */
export function QuotePct({ v, class: cls }: { v: number; class?: string }) {
  if (!Number.isFinite(v)) return <span class={cls ? `pct ${cls}` : 'pct'}>{'\u2014'}</span>;
  return <Pct v={v} class={cls} />;
}

export function QuoteSpark({ q, width, height }: { q: Quote; width: number; height: number }) {
  return <Sparkline values={q.spark} width={width} height={height} up={sparkUp(q.changePct)} />;
}
