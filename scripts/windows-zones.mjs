// Writes ui/calendar/windowsZones.ts: each Windows zone name with the zone
// that CLDR's windowsZones table gives it for the world (territory "001"), as
// the windows-iana package holds that table. Run again after updating the
// package; the calendar's tests fail while the written table and it differ.
//   node scripts/windows-zones.mjs
import { writeFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import windowsIana from 'windows-iana';

const out = fileURLToPath(new URL('../ui/calendar/windowsZones.ts', import.meta.url));
const quote = (s) => `'${s.replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
const rows = windowsIana.WINDOWS_TO_IANA_MAP.filter((row) => row.territory === '001')
  .map((row) => [row.windowsName, row.iana[0]])
  .sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))
  .map(([windows, zone]) => `  [${quote(windows)}, ${quote(zone)}],`);
const text = [
  "// Written by scripts/windows-zones.mjs from CLDR's windowsZones table (as the",
  '// windows-iana package holds it): each Windows zone name and its zone for the',
  '// world (territory "001"). Not edited by hand.',
  'export const windowsZones: ReadonlyMap<string, string> = new Map([',
  ...rows,
  ']);',
  '',
].join('\n');
writeFileSync(out, text);
console.log(`${rows.length} Windows zone names written to ${out}`);
