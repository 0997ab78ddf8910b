// A bounded keeper for a feed's occurrences: the earliest `limit` of them by
// start (equal starts in the order offered), with a count of the rest.

interface Entry<T> {
  item: T;
  seq: number;
}

export class EarliestKept<T extends { start: number }> {
  /** A max-heap on (start, seq): its root is the first to go. */
  private readonly heap: Entry<T>[] = [];
  private seq = 0;
  /** Items offered and not kept, including those pushed out by earlier ones. */
  omitted = 0;

  constructor(private readonly limit: number) {}

  /** Whether an item starting at `start`, offered now, would be kept. */
  keeps(start: number): boolean {
    const root = this.heap[0];
    return this.heap.length < this.limit || (root !== undefined && start < root.item.start);
  }

  /** Items that were never offered because `keeps` said no: counted only. */
  pass(n = 1): void {
    this.omitted += n;
  }

  offer(item: T): void {
    const entry = { item, seq: this.seq++ };
    if (this.heap.length < this.limit) {
      this.heap.push(entry);
      this.up(this.heap.length - 1);
      return;
    }
    this.omitted++;
    const root = this.heap[0];
    if (root === undefined || !this.later(root, entry)) return;
    this.heap[0] = entry;
    this.down(0);
  }

  /** The kept items by start, equal starts in the order offered. */
  sorted(): T[] {
    return [...this.heap].sort((a, b) => a.item.start - b.item.start || a.seq - b.seq).map((e) => e.item);
  }

  private later(a: Entry<T>, b: Entry<T>): boolean {
    return a.item.start > b.item.start || (a.item.start === b.item.start && a.seq > b.seq);
  }

  private up(i: number): void {
    const h = this.heap;
    while (i > 0) {
      const parent = (i - 1) >> 1;
      if (!this.later(h[i]!, h[parent]!)) return;
      [h[i], h[parent]] = [h[parent]!, h[i]!];
      i = parent;
    }
  }

  private down(i: number): void {
    const h = this.heap;
    for (;;) {
      let top = i;
      for (const child of [2 * i + 1, 2 * i + 2]) {
        if (child < h.length && this.later(h[child]!, h[top]!)) top = child;
      }
      if (top === i) return;
      [h[i], h[top]] = [h[top]!, h[i]!];
      i = top;
    }
  }
}
