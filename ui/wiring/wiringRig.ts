// What the wiring's tests share: a mock host that logs, a page with a feature of the test's own
// whose handlers win, and the clock under the test's hand.
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, vi } from 'vitest';
import { connectBridge } from '../host/bridge';
import type { EventName } from '../host/contract';
import { createMockBridge, type MockBridge } from '../host/mockBridge';
import { appFeatures } from '../app/features';
import type { Feature, WiringHandlers } from '../state/registry';
import { freshPage, offlineFetch } from '../app/testSupport';
import { startWiring } from './wiring';

/** A mock host that also logs subscriptions, in one sequence with the commands. */
export function recordingHost(): MockBridge & { log: string[] } {
  const host = createMockBridge('linux');
  const log: string[] = [];
  const invoke = host.invoke.bind(host);
  const listen = host.listen.bind(host);
  return Object.assign(host, {
    log,
    invoke(cmd: string, args: object) {
      log.push(`${cmd} ${JSON.stringify(args)}`);
      return invoke(cmd, args);
    },
    listen(event: string, cb: (payload: unknown) => void) {
      log.push(`listen ${event}`);
      return listen(event, cb);
    },
  });
}

export const nineEvents: EventName[] = [
  'media://update',
  'sys://stats',
  'clip://new',
  'ui://quick-capture',
  'ui://open-settings',
  'ai://delta',
  'ai://done',
  'notif://new',
  'notif://status',
];
export const dragEvents: EventName[] = ['drag://enter', 'drag://over', 'drag://drop', 'drag://leave'];

/** The test's host, the wiring's stop and the test's own feature, afresh for every test. */
export const rig: { host: ReturnType<typeof recordingHost>; stop: (() => void) | undefined; probe: Feature } = {
  host: recordingHost(),
  stop: undefined,
  probe: { id: 'probe' },
};

export function installWiringHandlers(handlers: Partial<WiringHandlers>) {
  rig.probe = { ...rig.probe, handlers: { ...rig.probe.handlers, ...handlers } };
}

export function page(scope: object) {
  freshPage('en', () => null, scope, [...appFeatures, rig.probe]);
}

export async function settle(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

export function inHost() {
  rig.host = recordingHost();
  page({ __NIMBARA__: rig.host });
}

export function start() {
  rig.stop = startWiring();
}

export const sent = (cmd: string) => rig.host.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

/** Registers the clock and the clean-up around every test of the file that imports this (each file resets the pointer hub itself: the frame imports no feature). */
export function wiringTestHooks(): void {
  beforeEach(() => {
    vi.useFakeTimers();
    rig.probe = { id: 'probe' };
    offlineFetch();
  });

  afterEach(() => {
    rig.stop?.();
    rig.stop = undefined;
    vi.useRealTimers();
    vi.unstubAllGlobals();
    connectBridge({});
  });
}
