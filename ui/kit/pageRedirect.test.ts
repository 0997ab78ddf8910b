import { describe, expect, it } from 'vitest';
import { isLoopbackHost, redirectTexts, refuseRedirect } from './pageRedirect';

const u = (s: string) => new URL(s);

describe('isLoopbackHost', () => {
  it.each([
    ['http://localhost/', true],
    ['http://LocalHost./', true],
    ['http://db.localhost/', true],
    ['http://127.0.0.1/', true],
    ['http://127.1/', true],
    ['http://2130706433/', true],
    ['http://0x7f.0.0.1/', true],
    ['http://127.255.0.9./', true],
    ['http://0.0.0.0/', true],
    ['http://[::1]/', true],
    ['http://[0:0:0:0:0:0:0:1]/', true],
    ['http://[::]/', true],
    ['http://[::ffff:127.0.0.1]/', true],
    ['http://[::ffff:0.0.0.0]/', true],
    ['http://localhost.example/', false],
    ['http://128.0.0.1/', false],
    ['http://10.0.0.1/', false],
    ['http://[::2]/', false],
    ['http://[::ffff:10.0.0.1]/', false],
    ['http://[1::1]/', false],
    ['https://api.open-meteo.com/', false],
  ])('%s → %s', (url, loopback) => {
    expect(isLoopbackHost(u(url).hostname)).toBe(loopback);
  });
});

describe('refuseRedirect', () => {
  const start = 'https://api.open-meteo.com/v1/forecast';
  it.each([
    [start, start, 'https://mirror.example/v1', null],
    [start, start, 'http://mirror.example/v1', redirectTexts.downgrade],
    ['http://a.example/', 'http://a.example/', 'http://b.example/', null],
    [start, start, 'ftp://mirror.example/', redirectTexts.protocol],
    [start, start, 'file:///etc/passwd', redirectTexts.protocol],
    [start, start, 'https://127.0.0.1:8443/', redirectTexts.local],
    [start, start, 'https://localhost./', redirectTexts.local],
    // Back to the port a local request began at, and nowhere else on this machine.
    ['http://127.0.0.1:4000/a', 'http://127.0.0.1:4000/a', 'http://localhost:4000/b', null],
    ['http://127.0.0.1:4000/a', 'http://127.0.0.1:4000/a', 'http://127.0.0.1:4001/b', redirectTexts.local],
    ['https://localhost/a', 'https://localhost/a', 'https://127.0.0.1:443/b', null],
    ['https://localhost/a', 'https://localhost/a', 'http://127.0.0.1:443/b', redirectTexts.downgrade],
  ])('from %s via %s to %s: %s', (first, from, to, why) => {
    expect(refuseRedirect(u(first), u(from), u(to))).toBe(why);
  });
});
