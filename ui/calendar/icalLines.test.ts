import { describe, expect, it } from 'vitest';
import { parseProperties, unescapeText } from './icalLines';

describe('lines and properties', () => {
  it('reads a quoted ALTREP parameter holding a colon (3.2.1)', () => {
    const [prop] = parseProperties([
      'DESCRIPTION;ALTREP="cid:part1.0001@example.org":The Fall\'98 Wild Wizards Conference - - Las Vegas\\, NV\\, USA',
    ]).get('DESCRIPTION')!;
    expect(prop!.params.get('ALTREP')).toBe('cid:part1.0001@example.org');
    expect(unescapeText(prop!.value)).toBe("The Fall'98 Wild Wizards Conference - - Las Vegas, NV, USA");
  });

  it('skips lines without a colon and empty parameter names; upper-cases names; strips quotes', () => {
    const props = parseProperties(['no colon here', 'summary;x-a="q";=bad;LANG=id:Rapat:jam 9', 'X-;']);
    expect([...props.keys()]).toEqual(['SUMMARY']);
    const [p] = props.get('SUMMARY')!;
    expect([...p!.params]).toEqual([
      ['X-A', 'q'],
      ['LANG', 'id'],
    ]);
    expect(p!.value).toBe('Rapat:jam 9');
  });

  it('turns an escaped backslash before n into a backslash and an n', () => {
    expect(unescapeText('C:\\\\new\\nline\\, here\\; \\x')).toBe('C:\\new\nline, here; \\x');
    expect(unescapeText('A\\NB')).toBe('A\nB');
  });
});
