// The resident memory of Chromium's renderer processes started under this
// one, read from /proc: with one renderer allowed, the page's own.
import { readdirSync, readFileSync } from 'node:fs';

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return ''; // a process that ended meanwhile
  }
}

/** Resident MiB of the largest renderer process descending from this one; 0 when there is none. */
export function rendererMiB() {
  const parent = new Map();
  const rss = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const status = read(`/proc/${name}/status`);
    const ppid = /^PPid:\s+(\d+)/m.exec(status);
    if (ppid) parent.set(Number(name), Number(ppid[1]));
    if (read(`/proc/${name}/cmdline`).includes('--type=renderer')) rss.set(Number(name), Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0));
  }
  const ours = (pid) => {
    for (let at = parent.get(pid); at; at = parent.get(at)) if (at === process.pid) return true;
    return false;
  };
  return Math.max(0, ...[...rss].filter(([pid]) => ours(pid)).map(([, kib]) => kib)) / 1024;
}
