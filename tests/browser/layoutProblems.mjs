// The layout check of the filled views, run in Chromium here and in the program's own web view by
// tests/integration (which reads this file's text).

/**
 * What a well-used profile breaks in the open panel, as sentences; runs in the page. `boxes` names
 * the view's boxes (cards, rows): no text crosses its box or what clips it on the way unless an
 * ellipsis shows the cut, and an ellipsis stands only where the text has no more room. Texts in a
 * ring stay inside its inner circle, every rail button inside the panel, every tab on one line,
 * whole, icon unsquashed, and a hint wider than its field ends with an ellipsis. Nothing scrolls
 * sideways, no sparkline paints outside its box, a text that begins in a right-to-left script
 * reads from the right, and no price reads "Rp 0".
 */
export const layoutProblems = (boxes) => {
  const out = [];
  const tol = 1;
  const panel = document.querySelector('.l-open');
  const view = panel.querySelector('.view');
  const name = (el) => [el.tagName.toLowerCase(), ...el.classList].join('.');
  const shown = (el) => el.getClientRects().length > 0 && getComputedStyle(el).visibility !== 'hidden';
  const textRect = (node) => {
    const range = document.createRange();
    range.selectNodeContents(node);
    return range.getBoundingClientRect();
  };
  const texts = (root) => {
    const found = [];
    const walk = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
    for (let t = walk.nextNode(); t; t = walk.nextNode()) {
      if (t.data.trim() && shown(t.parentElement) && textRect(t).width > 0) found.push(t);
    }
    return found;
  };
  // Room an elided element leaves unused before its next neighbour or its parent's edge.
  const spare = (el) => {
    const parent = el.parentElement;
    const cs = getComputedStyle(parent);
    const next = el.nextElementSibling;
    const end = next && shown(next)
      ? next.getBoundingClientRect().left - (parseFloat(cs.columnGap) || 0)
      : parent.getBoundingClientRect().right - parseFloat(cs.paddingRight) - parseFloat(cs.borderRightWidth);
    return end - el.getBoundingClientRect().right;
  };

  // Texts of a box: inside it, and inside whatever clips them on the way, unless an ellipsis shows the cut.
  for (const box of view.querySelectorAll(boxes)) {
    if (!shown(box)) continue;
    for (const t of texts(box)) {
      let r = textRect(t);
      const what = JSON.stringify(t.data.trim().slice(0, 24));
      for (let a = t.parentElement; a; a = a.parentElement) {
        const cs = getComputedStyle(a);
        const ar = a.getBoundingClientRect();
        const last = a === box;
        const clipsX = last || cs.overflowX !== 'visible';
        const clipsY = last || cs.overflowY !== 'visible';
        const scrolls = /auto|scroll/.test(cs.overflowY);
        const outX = r.left < ar.left - tol || r.right > ar.right + tol;
        const outY = r.top < ar.top - tol || r.bottom > ar.bottom + tol;
        const ellipsis = (cs.textOverflow === 'ellipsis' && clipsX) || cs.webkitLineClamp !== 'none';
        if (clipsX && outX && !ellipsis) {
          out.push(`${what} is cut by ${name(a)} across`);
          break;
        }
        if (clipsY && outY && !scrolls && cs.webkitLineClamp === 'none') {
          out.push(`${what} is cut by ${name(a)} down`);
          break;
        }
        if (ellipsis && (outX || outY)) {
          if (spare(a) > 8) out.push(`${what} ends in an ellipsis with room to spare in ${name(a.parentElement)}`);
          r = ar;
        } else if (scrolls) r = ar;
        if (last) break;
      }
    }
  }

  // Texts inside a ring stay inside its inner circle.
  for (const ring of view.querySelectorAll('.ring')) {
    const c = ring.querySelector('circle');
    const rr = ring.getBoundingClientRect();
    const inner = Number(c.getAttribute('r')) - Number(c.getAttribute('stroke-width')) / 2;
    const cx = rr.left + rr.width / 2;
    const cy = rr.top + rr.height / 2;
    for (const t of texts(ring)) {
      const r = textRect(t);
      const far = Math.max(...[[r.left, r.top], [r.right, r.top], [r.left, r.bottom], [r.right, r.bottom]]
        .map(([x, y]) => Math.hypot(x - cx, y - cy)));
      if (far > inner + tol) out.push(`${JSON.stringify(t.data.trim())} crosses its ring`);
    }
  }

  // Every rail button inside the rail, the rail inside the panel.
  const pr = panel.getBoundingClientRect();
  for (const b of panel.querySelectorAll('.rail > button')) {
    const r = b.getBoundingClientRect();
    if (r.top < pr.top - tol || r.bottom > pr.bottom + tol || r.bottom > b.parentElement.getBoundingClientRect().bottom + tol) {
      out.push(`rail button ${b.getAttribute('aria-label')} lies outside the panel`);
    }
  }

  // Tabs: each label on one line, whole, inside the view.
  const vr = view.getBoundingClientRect();
  for (const tab of view.querySelectorAll('.seg > button, [role="tablist"] > button')) {
    const r = tab.getBoundingClientRect();
    const label = tab.textContent.trim();
    if (r.left < vr.left - tol || r.right > vr.right + tol) out.push(`tab ${label} lies outside the view`);
    for (const t of texts(tab)) {
      const range = document.createRange();
      range.selectNodeContents(t);
      const lines = new Set([...range.getClientRects()].map((q) => Math.round(q.top)));
      const tr = range.getBoundingClientRect();
      if (lines.size > 1) out.push(`tab ${label} wraps`);
      if (tr.left < r.left - tol || tr.right > r.right + tol) out.push(`tab ${label} is cut`);
    }
    for (const svg of tab.querySelectorAll('svg')) {
      if (svg.getBoundingClientRect().width < Number(svg.getAttribute('width')) - tol) out.push(`tab ${label} squashes its icon`);
    }
  }

  // A field's hint wider than the field ends with an ellipsis.
  const ctx = document.createElement('canvas').getContext('2d');
  for (const field of view.querySelectorAll('input[placeholder], textarea[placeholder]')) {
    if (!shown(field) || field.value) continue;
    const cs = getComputedStyle(field);
    const ph = getComputedStyle(field, '::placeholder');
    ctx.font = `${ph.fontStyle} ${ph.fontWeight} ${ph.fontSize} ${ph.fontFamily}`;
    ctx.letterSpacing = ph.letterSpacing === 'normal' ? '0px' : ph.letterSpacing;
    const room = field.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight);
    const wide = ctx.measureText(field.placeholder).width;
    if (wide > room + tol && cs.textOverflow !== 'ellipsis') out.push(`the hint "${field.placeholder.slice(0, 24)}" is cut`);
  }

  // No list or body scrolls sideways.
  for (const el of [view, ...view.querySelectorAll('*')]) {
    if (/auto|scroll/.test(getComputedStyle(el).overflowX) && el.scrollWidth > el.clientWidth + tol) {
      out.push(`${name(el)} scrolls sideways`);
    }
  }

  // A sparkline paints nothing outside its box.
  for (const svg of view.querySelectorAll('svg.spark')) {
    if (!shown(svg) || getComputedStyle(svg).overflow !== 'visible') continue;
    const r = svg.getBoundingClientRect();
    for (const shape of svg.querySelectorAll('polyline, path, line, circle')) {
      const s = shape.getBoundingClientRect();
      if (s.left < r.left - tol || s.right > r.right + tol || s.top < r.top - tol || s.bottom > r.bottom + tol) {
        out.push(`a sparkline in ${name(svg.parentElement)} paints outside its box`);
        break;
      }
    }
  }

  // Text from users and services takes its own direction; no nonzero price reads as zero.
  const rtl = /^[^\p{L}]*[\u0590-\u08ff\ufb1d-\ufdff\ufe70-\ufeff]/u;
  for (const t of texts(view)) {
    const what = JSON.stringify(t.data.trim().slice(0, 24));
    if (rtl.test(t.data) && getComputedStyle(t.parentElement).direction !== 'rtl') out.push(`${what} reads left to right`);
    if (/Rp\s*0(?![\d.,])/.test(t.data)) out.push(`a price reads ${what}`);
  }
  return out;
};
