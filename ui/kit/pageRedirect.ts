// Where a redirect of one of the page's own downloads may lead: the host's
// rules for its downloads, so a service cannot send the page to this machine's
// own services or from https down to plain http. The host's words too.

/** Redirects followed for one request; one more fails it. */
export const maxRedirects = 10;

export const redirectTexts = {
  downgrade: 'redirect from https to plain http refused',
  local: 'redirect to a local address refused',
  unreadable: 'redirect to an address that cannot be followed',
  protocol: 'redirect to a protocol other than http or https',
  tooMany: `too many redirects (more than ${maxRedirects})`,
} as const;

/**
 * Whether a host name of a parsed URL is this machine. The URL parser has
 * already written every spelling of an IPv4 address (127.1, 2130706433,
 * 0x7f.0.0.1) as four decimals and lower-cased names; a name with a trailing
 * dot is the same name.
 */
export function isLoopbackHost(hostname: string): boolean {
  const name = hostname.replace(/\.+$/, '');
  if (name === 'localhost' || name.endsWith('.localhost')) return true;
  const v4 = /^(\d+)\.(\d+)\.(\d+)\.(\d+)$/.exec(name);
  if (v4) return v4[1] === '127' || name === '0.0.0.0';
  if (name.startsWith('[') && name.endsWith(']')) return isLoopbackV6(name.slice(1, -1));
  return false;
}

/** The eight 16-bit groups of an IPv6 address as the URL parser writes it; null for anything else. */
function v6Groups(text: string): number[] | null {
  const halves = text.split('::');
  if (halves.length > 2) return null;
  const part = (s: string) => (s === '' ? [] : s.split(':').map((g) => (/^[0-9a-f]{1,4}$/.test(g) ? parseInt(g, 16) : NaN)));
  const head = part(halves[0]!);
  const tail = halves.length === 2 ? part(halves[1]!) : [];
  const gap = 8 - head.length - tail.length;
  if (halves.length === 1 ? gap !== 0 : gap < 1) return null;
  const groups = [...head, ...Array<number>(halves.length === 2 ? gap : 0).fill(0), ...tail];
  return groups.some(Number.isNaN) ? null : groups;
}

function isLoopbackV6(text: string): boolean {
  const g = v6Groups(text);
  if (!g) return false;
  const zeros = (n: number) => g.slice(0, n).every((x) => x === 0);
  // ::1 and ::, and this machine's IPv4 addresses written as IPv4-mapped ones.
  if (zeros(7) && g[7]! <= 1) return true;
  return zeros(5) && g[5] === 0xffff && (g[6]! >> 8 === 127 || (g[6] === 0 && g[7] === 0));
}

const portOf = (u: URL) => u.port || (u.protocol === 'https:' ? '443' : u.protocol === 'http:' ? '80' : '');

/**
 * Why a redirect from `from` (the hop that answered it) to `to` is refused,
 * or null when it may be followed. A request that began at this machine
 * (`first`) may come back to that same port.
 */
export function refuseRedirect(first: URL, from: URL, to: URL): string | null {
  if (to.protocol !== 'https:' && to.protocol !== 'http:') return redirectTexts.protocol;
  if (from.protocol === 'https:' && to.protocol === 'http:') return redirectTexts.downgrade;
  if (!isLoopbackHost(to.hostname)) return null;
  if (isLoopbackHost(first.hostname) && portOf(first) === portOf(to)) return null;
  return redirectTexts.local;
}
