// The island's line icons: one path each on a 24 × 24 grid, drawn with round
// caps and joins. Circles are written as two half arcs so every drawing stays a
// single path. Drawn for this program; no outside icon set is used.

const circle = (cx: number, cy: number, r: number) =>
  `M${cx - r} ${cy}a${r} ${r} 0 1 1 ${2 * r} 0a${r} ${r} 0 1 1 ${-2 * r} 0z`;

// The small cloud that the weather icons with something beneath them share.
const smallCloud = 'M7 15a3.5 3.5 0 0 1-.5-6.96A5.5 5.5 0 0 1 17 7.3a3.9 3.9 0 0 1 0 7.7z';

const next = 'M5 5v14l10-7zM17 5h2v14h-2z';

export const iconPaths = {
  home: 'M3 10.5 12 3l9 7.5V20a1 1 0 0 1-1 1h-5v-6h-6v6H4a1 1 0 0 1-1-1z',
  chart: 'M3 3v18h18M7 15l4-4 3 3 5-6',
  music: `M9 18V5l11-2v13${circle(6, 18, 3)}${circle(17, 16, 3)}`,
  moon: 'M21 12.8A9 9 0 1 1 11.2 3a7 7 0 0 0 9.8 9.8z',
  timer: `M10 2h4M12 2v3M12 13V9M16.5 7.5l1.5-1.5${circle(12, 13, 8)}`,
  check: 'M20 6 9 17l-5-5',
  tools: 'M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h6v6h-6z',
  cpu: 'M6 6h12v12H6zM10 10h4v4h-4zM9 2v4M15 2v4M9 18v4M15 18v4M2 9h4M2 15h4M18 9h4M18 15h4',
  settings: `M6 3v6M6 13v8M12 3v10M12 17v4M18 3v2M18 9v12${circle(6, 11, 2)}${circle(12, 15, 2)}${circle(18, 7, 2)}`,
  plug: 'M9 2v5M15 2v5M6 7h12v4a6 6 0 0 1-12 0zM12 17v5',
  battery: 'M4 7h13a1 1 0 0 1 1 1v8a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1zM21 11v2M6 10v4M9 10v4',
  volume: 'M11 5 6 9H3v6h3l5 4zM15.5 8.5a5 5 0 0 1 0 7M18.5 5.5a9 9 0 0 1 0 13',
  'volume-x': 'M11 5 6 9H3v6h3l5 4zM16 9l6 6M22 9l-6 6',
  droplet: 'M12 2.7 6.3 8.4a8 8 0 1 0 11.4 0z',
  pin: 'M8 3h8M10 3v6l-3 4h10l-3-4V3M12 13v8',
  x: 'M18 6 6 18M6 6l12 12',
  search: `${circle(11, 11, 7)}M21 21l-5-5`,
  plus: 'M12 5v14M5 12h14',
  trash: 'M3 6h18M8 6V4h8v2M19 6l-1 14H6L5 6M10 11v6M14 11v6',
  refresh: 'M20 11a8 8 0 0 0-14.9-3M4 4v4h4M4 13a8 8 0 0 0 14.9 3M20 20v-4h-4',
  clipboard: 'M9 4H6a1 1 0 0 0-1 1v15a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V5a1 1 0 0 0-1-1h-3M9 3h6v3H9z',
  folder: 'M3 6a1 1 0 0 1 1-1h5l2 2h9a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1z',
  note: 'M5 3h14v12l-6 6H5zM13 21v-6h6M8 8h8M8 12h5',
  sun: `${circle(12, 12, 4)}M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4`,
  cloud: 'M7 18a4 4 0 0 1-.6-7.96A6 6 0 0 1 17.7 9.1a4.5 4.5 0 0 1-.7 8.9z',
  rain: `${smallCloud}M8 18l-1 3M12 18l-1 3M16 18l-1 3`,
  storm: `${smallCloud}M13 16l-2.5 3.5h3.5l-2.5 3.5`,
  fog: 'M3 8h18M5 12h14M3 16h18',
  snow: 'M12 3v18M4.2 7.5l15.6 9M4.2 16.5l15.6-9M10 4.5l2 1.5 2-1.5M10 19.5l2-1.5 2 1.5',
  up: 'M6 15l6-6 6 6',
  down: 'M6 9l6 6 6-6',
  prev: 'M19 5v14L9 12zM5 5h2v14H5z',
  next,
  play: 'M7 4v16l13-8z',
  pause: 'M6 4h4v16H6zM14 4h4v16h-4z',
  coffee: 'M4 8h13v6a5 5 0 0 1-5 5H9a5 5 0 0 1-5-5zM17 10h1.5a2.5 2.5 0 0 1 0 5H17M8 2v3M12 2v3',
  file: 'M14 3H6a1 1 0 0 0-1 1v16a1 1 0 0 0 1 1h12a1 1 0 0 0 1-1V8zM14 3v5h5',
  external: 'M18 13v6a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1h6M15 3h6v6M10 14 21 3',
  bolt: 'M13 2 4 14h7l-1 8 9-12h-7z',
  gem: 'M6 3h12l4 6-10 12L2 9zM2 9h20M12 21 8 9l2-6M12 21l4-12-2-6',
  coin: `${circle(12, 12, 9)}M15 9.2C14.5 8.4 13.4 8 12 8c-1.7 0-3 .8-3 2s1.3 1.6 3 2 3 .8 3 2-1.3 2-3 2c-1.4 0-2.5-.4-3-1.2M12 6v2M12 16v2`,
  globe: `${circle(12, 12, 9)}M3 12h18M12 3a14 14 0 0 1 0 18M12 3a14 14 0 0 0 0 18`,
  copy: 'M9 9h11v11H9zM5 15H4V4h11v1',
  skip: next,
  lap: 'M5 21V3M5 4h12l-3 4 3 4H5',
  wifi: 'M5 12.5a10 10 0 0 1 14 0M8.5 16a5 5 0 0 1 7 0M12 19.5h.01',
  arrowdown: 'M12 4v16M6 14l6 6 6-6',
  arrowup: 'M12 20V4M6 10l6-6 6 6',
  swap: 'M7 4 3 8l4 4M3 8h14M17 12l4 4-4 4M21 16H7',
  calendar: 'M5 5h14a1 1 0 0 1 1 1v14a1 1 0 0 1-1 1H5a1 1 0 0 1-1-1V6a1 1 0 0 1 1-1zM4 10h16M8 3v4M16 3v4',
  bot: `M6 8h12a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2v-8a2 2 0 0 1 2-2zM12 8V5${circle(12, 3.5, 1.5)}M9 13v2M15 13v2M2 13v2M22 13v2`,
  bell: 'M6 16v-5a6 6 0 0 1 12 0v5l2 2H4zM10 21h4',
  send: 'M21 3 3 10l7 3 3 7zM21 3 10 13',
  stop: 'M7 6h10a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H7a1 1 0 0 1-1-1V7a1 1 0 0 1 1-1z',
  camera: `M4 7h3l2-3h6l2 3h3a1 1 0 0 1 1 1v11a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V8a1 1 0 0 1 1-1z${circle(12, 13, 3.5)}`,
  terminal: 'M4 17l6-5-6-5M12 19h8',
  link: 'M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1',
  keyboard: 'M3 6h18v12H3zM7 10h.01M10.5 10h.01M14 10h.01M17 10h.01M8 14h8',
  edit: 'M16 3l5 5L8 21H3v-5zM13.5 5.5l5 5',
  mail: 'M3 5h18v14H3zM3 6l9 7 9-7',
  video: 'M3 6h12v12H3zM15 10l6-4v12l-6-4',
  trophy: 'M7 4h10v5a5 5 0 0 1-10 0zM7 6H4v1a3 3 0 0 0 3 3M17 6h3v1a3 3 0 0 1-3 3M12 14v3M8 21h8l-1-4H9z',
  'chev-l': 'M15 6l-6 6 6 6',
  'chev-r': 'M9 6l6 6-6 6',
  pin2: `M12 21c-3-2.8-7-6.6-7-11.5a7 7 0 0 1 14 0c0 4.9-4 8.7-7 11.5z${circle(12, 9.5, 2.5)}`,
} as const satisfies Record<string, string>;

export type IconName = keyof typeof iconPaths;

/** Drawn filled in the text colour with a thin line instead of as outlines. */
export const filledIcons: ReadonlySet<string> = new Set(['play', 'pause', 'next', 'prev', 'skip', 'stop']);

/** The icons a deck button may carry, in the order the picker offers them. */
export const iconChoices: readonly IconName[] = [
  'camera',
  'play',
  'volume-x',
  'tools',
  'link',
  'terminal',
  'folder',
  'globe',
  'music',
  'note',
  'mail',
  'bolt',
  'chart',
  'bell',
  'calendar',
  'coffee',
  'cpu',
  'moon',
  'sun',
  'coin',
  'gem',
  'bot',
  'keyboard',
  'video',
];

/** The drawing for a name; names outside the set draw the globe. */
export function iconPath(name: string): string {
  return Object.prototype.hasOwnProperty.call(iconPaths, name) ? iconPaths[name as IconName] : iconPaths.globe;
}

export function isFilledIcon(name: string): boolean {
  return filledIcons.has(name);
}
