// The page's contract against the host's command and event tables, which the
// host build writes as JSON. A name, argument key or kind that differs would
// otherwise show only as a refused command in the running program.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { commandArgKinds, eventNames } from './contract';

interface HostTable {
  commands: { name: string; module: string; answer: string; args: { key: string; type: string }[] }[];
  events: { name: string; newestWins: boolean }[];
}

const repo = resolve(__dirname, '..', '..');
const tablePath = process.env.NIMBARA_COMMAND_TABLE || join(repo, 'build', 'command_table.json');

/** Whether the host's build writes the table at all; until it does, a missing file is no fault. */
function hostWritesTable(): boolean {
  const walk = (dir: string): string[] =>
    readdirSync(dir).flatMap((name) => {
      const path = join(dir, name);
      return statSync(path).isDirectory() ? walk(path) : [path];
    });
  const sources = [join(repo, 'CMakeLists.txt'), ...walk(join(repo, 'src'))].filter((p) => /(\.cpp|\.txt|\.cmake)$/.test(p));
  return sources.some((p) => readFileSync(p, 'utf8').includes('command_table.json'));
}

const present = existsSync(tablePath);
const mustExist = process.env.CI === 'true' && hostWritesTable();
if (!present && !mustExist) {
  console.warn(`contract check skipped: ${tablePath} is missing (build the host first, or set NIMBARA_COMMAND_TABLE)`);
}

describe('the host table file', () => {
  it.runIf(!present && mustExist)('exists once the host build writes it', () => {
    expect.fail(`${tablePath} is missing although the host build writes it; build the host before the page tests`);
  });
});

describe.runIf(present)('the page contract against the host table', () => {
  const table = present ? (JSON.parse(readFileSync(tablePath, 'utf8')) as HostTable) : { commands: [], events: [] };

  it('names the same commands', () => {
    expect(Object.keys(commandArgKinds).sort()).toEqual(table.commands.map((c) => c.name).sort());
  });

  it('gives every command the same argument keys and kinds', () => {
    const host = Object.fromEntries(table.commands.map((c) => [c.name, Object.fromEntries(c.args.map((a) => [a.key, a.type]))]));
    expect(commandArgKinds).toEqual(host);
  });

  it('names the same events', () => {
    expect([...eventNames].sort()).toEqual(table.events.map((e) => e.name).sort());
  });
});
