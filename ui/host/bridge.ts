// The page's only doorway to the host. No other module reads the host's bridge
// object; everything else calls these wrappers.
import type { CommandArgs, CommandName, CommandResult, EventName, HostBridge, HostEvents } from './contract';

const desktopOnly = 'hanya tersedia di aplikasi desktop';

let host: HostBridge | null = null;

/** True inside the desktop shell; fixed by `connectBridge` at page start. */
export let isDesktop = false;

/**
 * Looks for the host's bridge object on the page's global scope. Called once at
 * page start; tests call it again with a mock scope.
 */
export function connectBridge(scope: object = globalThis): void {
  const candidate = (scope as { __NIMBARA__?: unknown }).__NIMBARA__;
  host = candidate !== null && typeof candidate === 'object' ? (candidate as HostBridge) : null;
  isDesktop = host !== null;
}

/** The host's platform name ("linux", "windows"), or null in a plain browser. */
export function hostPlatform(): string | null {
  return host && typeof host.platform === 'string' ? host.platform : null;
}

/**
 * A command call that never fails: a failure becomes null plus a console
 * warning. For background work whose failure must not disturb the user.
 */
export async function invokeSafe<C extends CommandName>(
  cmd: C,
  args: CommandArgs<C>,
): Promise<CommandResult<C> | null> {
  if (!host) return null;
  try {
    const result = await host.invoke(cmd, args);
    return (result ?? null) as CommandResult<C> | null;
  } catch (err) {
    console.warn(`[invoke ${cmd}]`, err);
    return null;
  }
}

/**
 * A command call whose failure reaches the caller as an Error carrying the
 * host's text, for actions the user started and must see fail.
 */
export async function invokeStrict<C extends CommandName>(cmd: C, args: CommandArgs<C>): Promise<CommandResult<C>> {
  if (!host) throw new Error(desktopOnly);
  try {
    return (await host.invoke(cmd, args)) as CommandResult<C>;
  } catch (err) {
    throw new Error(errorText(err));
  }
}

function errorText(err: unknown): string {
  if (typeof err === 'string') return err;
  if (err !== null && typeof err === 'object' && typeof (err as { message?: unknown }).message === 'string') {
    return (err as { message: string }).message;
  }
  return String(err);
}

/**
 * Subscribes to a host event; the callback gets the payload alone. Answers the
 * unsubscribe function (one that does nothing in a plain browser).
 */
export async function listenPayload<E extends EventName>(
  event: E,
  callback: (payload: HostEvents[E]) => void,
): Promise<() => void> {
  if (!host) return () => {};
  return host.listen(event, (payload) => callback(payload as HostEvents[E]));
}

/** Opens a web address in the user's browser; failures are only logged. */
export function openUrl(url: string): void {
  void invokeSafe('open_url', { url });
}
