// The command box's calculator: + - * / ^ % and brackets over decimal numbers,
// read by recursive descent (never by the page's script engine). A comma is
// always a decimal sign.

/** Deeper nesting than any typed sum needs; beyond it the reader would run out of stack. */
export const maxCalcDepth = 200;

class Fail extends Error {}

export function evalCalc(input: string): number | null {
  const src = input.replace(/,/g, '.').replace(/[xX×]/g, '*').replace(/÷/g, '/').replace(/\s+/g, '');
  if (src === '' || !/^[0-9+\-*/^%().]+$/.test(src)) return null;
  let pos = 0;
  let depth = 0;

  const nest = <T>(read: () => T): T => {
    if (++depth > maxCalcDepth) throw new Fail();
    const v = read();
    depth -= 1;
    return v;
  };

  const expression = (): number => {
    let v = term();
    while (src[pos] === '+' || src[pos] === '-') {
      const op = src[pos++];
      const r = term();
      v = op === '+' ? v + r : v - r;
    }
    return v;
  };

  const term = (): number => {
    let v = power();
    while (src[pos] === '*' || src[pos] === '/') {
      const op = src[pos++];
      const r = power();
      v = op === '*' ? v * r : v / r;
    }
    return v;
  };

  const power = (): number => {
    const base = unary();
    if (src[pos] !== '^') return base;
    pos += 1;
    return base ** nest(power);
  };

  const unary = (): number => {
    const c = src[pos];
    if (c === '-' || c === '+') {
      pos += 1;
      const v = nest(unary);
      return c === '-' ? -v : v;
    }
    let v = primary();
    while (src[pos] === '%') {
      pos += 1;
      v /= 100;
    }
    return v;
  };

  const primary = (): number => {
    if (src[pos] === '(') {
      pos += 1;
      const v = nest(expression);
      if (src[pos] !== ')') throw new Fail();
      pos += 1;
      return v;
    }
    const m = /^[0-9]*\.?[0-9]+/.exec(src.slice(pos));
    if (!m) throw new Fail();
    pos += m[0].length;
    return Number(m[0]);
  };

  try {
    const v = expression();
    if (pos !== src.length || !Number.isFinite(v)) return null;
    // «-0» or «0*-1» is plain zero to whoever reads or pastes it.
    return v === 0 ? 0 : v;
  } catch (e) {
    if (e instanceof Fail) return null;
    throw e;
  }
}

let idNumber: Intl.NumberFormat | undefined;

/** Indonesian number style in both page languages: "1.234,5". */
export function calcFormat(n: number): string {
  idNumber ??= new Intl.NumberFormat('id-ID', { maximumFractionDigits: 8 });
  // A small negative result that rounds to nothing would read "-0".
  return idNumber.format(n).replace(/^[-\u2212](?=[0.,]*$)/, '');
}

/**
 * The result as the clipboard gets it: every digit of the double, "." as the
 * decimal sign, no grouping and never exponent notation, which a spreadsheet
 * or a form may not read ("1e+21" is written out as 1 and 21 zeros).
 */
export function calcPlain(n: number): string {
  const shortest = String(n === 0 ? 0 : n);
  const m = /^(-?)(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(shortest);
  if (!m) return shortest;
  const [, sign = '', lead = '', frac = '', exp = '0'] = m;
  const e = Number(exp);
  // Exponent notation starts at 1e21, beyond the 17 significant digits a double holds.
  if (e > 0) return sign + lead + frac + '0'.repeat(e - frac.length);
  return `${sign}0.${'0'.repeat(-e - 1)}${lead}${frac}`;
}
