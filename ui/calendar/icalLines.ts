// The first step of reading a feed: its text unfolded into lines, the lines
// gathered into event and zone blocks, and a block's lines into properties.
// Nothing here knows what a value means.

export interface ICalProperty {
  /** Parameter names upper-cased; one pair of surrounding quotes removed from each value. */
  params: Map<string, string>;
  /** Everything after the first unquoted colon, as written. */
  value: string;
}

/** Upper-cased property name → its lines in file order. */
export type PropertyMap = Map<string, ICalProperty[]>;

/** A feed's blocks, each still as its lines. */
export interface Blocks {
  events: string[][];
  /** Each VTIMEZONE's TZID lines and its STANDARD and DAYLIGHT parts. */
  zones: { lines: string[]; parts: string[][] }[];
}

const escapes: Readonly<Record<string, string>> = { n: '\n', N: '\n', ',': ',', ';': ';', '\\': '\\' };

/** TEXT escapes in one pass, so an escaped backslash before "n" stays a backslash and an "n". */
export function unescapeText(text: string): string {
  return text.replace(/\\([nN,;\\])/g, (_, c: string) => escapes[c] ?? c);
}

function stripQuotes(v: string): string {
  let out = v;
  if (out.startsWith('"')) out = out.slice(1);
  if (out.endsWith('"')) out = out.slice(0, -1);
  return out;
}

export function parseProperties(lines: readonly string[]): PropertyMap {
  const props: PropertyMap = new Map();
  for (const line of lines) {
    let colon = -1;
    let quoted = false;
    for (let i = 0; i < line.length; i++) {
      const c = line.charCodeAt(i);
      if (c === 34) quoted = !quoted;
      else if (c === 58 && !quoted) {
        colon = i;
        break;
      }
    }
    if (colon < 0) continue;
    const [rawName = '', ...pieces] = line.slice(0, colon).split(';');
    const params = new Map<string, string>();
    for (const piece of pieces) {
      const eq = piece.indexOf('=');
      if (eq > 0) params.set(piece.slice(0, eq).toUpperCase(), stripQuotes(piece.slice(eq + 1)));
    }
    const name = rawName.toUpperCase();
    const list = props.get(name);
    const prop = { params, value: line.slice(colon + 1) };
    if (list) list.push(prop);
    else props.set(name, [prop]);
  }
  return props;
}

/** The first line of a property. */
export function first(props: PropertyMap, name: string): ICalProperty | undefined {
  return props.get(name)?.[0];
}

function unfold(text: string): string[] {
  return text.replace(/\r?\n[ \t]/g, '').split(/\r?\n/);
}

/** The feed's VEVENT and VTIMEZONE blocks; lines outside them are ignored, a block left open is dropped. */
export function collectBlocks(text: string): Blocks {
  const events: string[][] = [];
  const zones: Blocks['zones'] = [];
  let open: string[] | null = null;
  let zone: Blocks['zones'][number] | null = null;
  let part: string[] | null = null;
  for (const line of unfold(text)) {
    if (line.startsWith('BEGIN:VEVENT')) open = [];
    else if (line.startsWith('END:VEVENT')) {
      if (open) events.push(open);
      open = null;
    } else if (open) open.push(line);
    else if (line.startsWith('BEGIN:VTIMEZONE')) zone = { lines: [], parts: [] };
    else if (!zone) continue;
    else if (line.startsWith('END:VTIMEZONE')) {
      zones.push(zone);
      zone = null;
      part = null;
    } else if (line.startsWith('BEGIN:STANDARD') || line.startsWith('BEGIN:DAYLIGHT')) part = [];
    else if (line.startsWith('END:STANDARD') || line.startsWith('END:DAYLIGHT')) {
      if (part) zone.parts.push(part);
      part = null;
    } else (part ?? zone.lines).push(line);
  }
  return { events, zones };
}
