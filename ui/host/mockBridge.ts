// A stand-in for the host's bridge object so stores and views can be tested
// without the desktop program: it records every call, answers from per-command
// handlers and lets a test emit host events.
import type { CommandArgs, CommandName, CommandResult, EventName, HostBridge, HostEvents } from './contract';

export interface RecordedCall {
  cmd: string;
  args: object;
}

type Handler = (args: object) => unknown;

export interface MockBridge extends HostBridge {
  readonly calls: RecordedCall[];
  /** Answers `cmd` with the handler's return value (or its rejection). */
  answer<C extends CommandName>(cmd: C, handler: (args: CommandArgs<C>) => CommandResult<C> | Promise<CommandResult<C>>): void;
  /** Makes `cmd` reject with the host-style error text. */
  fail(cmd: CommandName, text: string): void;
  emit<E extends EventName>(event: E, payload: HostEvents[E]): void;
  listenerCount(event: EventName): number;
  /** Names of the commands called, in order. */
  commands(): string[];
}

export function createMockBridge(platform = 'linux'): MockBridge {
  const calls: RecordedCall[] = [];
  const handlers = new Map<string, Handler>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();

  return {
    platform,
    calls,
    async invoke(cmd, args) {
      calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      return handler ? handler(args) : null;
    },
    async listen(event, cb) {
      let set = listeners.get(event);
      if (!set) listeners.set(event, (set = new Set()));
      // Wrap so the same callback can be subscribed twice and released separately.
      const entry = (payload: unknown) => cb(payload);
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    answer(cmd, handler) {
      handlers.set(cmd, handler as Handler);
    },
    fail(cmd, text) {
      handlers.set(cmd, () => Promise.reject(text));
    },
    emit(event, payload) {
      for (const cb of [...(listeners.get(event) ?? [])]) cb(payload);
    },
    listenerCount(event) {
      return listeners.get(event)?.size ?? 0;
    },
    commands() {
      return calls.map((c) => c.cmd);
    },
  };
}
