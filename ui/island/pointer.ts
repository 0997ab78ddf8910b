// The rules that open and close the island from the pointer, clicks, the
// keyboard and the window's focus. Timers live here so they can be driven by
// fake clocks in tests; the component only forwards events.
import { timerSlot } from '../kit/timers';
import type { Trigger, UiState } from '../state/records';
import type { Store } from '../state/store';
import { blurCloseDelayMs, closeDelayMs, openDelayMs } from './modes';

export interface IslandInputDeps {
  ui: Store<UiState>;
  trigger: () => Trigger;
  /** Window focus loss only means something inside the desktop shell. */
  insideHost: () => boolean;
  activeElement: () => Element | null;
}

export interface IslandInput {
  pointerEnter(): void;
  pointerLeave(): void;
  click(): void;
  escape(): void;
  windowBlur(): void;
  dispose(): void;
}

/** A caret in a field means the user is typing; closing would throw the text away. */
function typingIn(el: Element | null): boolean {
  return el?.tagName === 'INPUT' || el?.tagName === 'TEXTAREA';
}

export function createIslandInput({ ui, trigger, insideHost, activeElement }: IslandInputDeps): IslandInput {
  const openTimer = timerSlot();
  const closeTimer = timerSlot();
  const clearOpen = openTimer.cancel;
  const clearClose = closeTimer.cancel;

  // Not retried: if something holds the island open now, only a new leave or blur closes it.
  const attemptClose = () => {
    const s = ui.get();
    if (s.mode !== 'open' || s.pinned || s.dragging || typingIn(activeElement())) return;
    ui.set({ mode: 'closed' });
  };

  const armClose = (delay: number) => closeTimer.start(delay, attemptClose);

  return {
    pointerEnter() {
      clearClose();
      if (trigger() !== 'hover' || ui.get().mode !== 'closed') return;
      openTimer.start(openDelayMs, () => ui.set({ mode: 'open' }));
    },
    pointerLeave() {
      clearOpen();
      armClose(closeDelayMs);
    },
    click() {
      if (ui.get().mode !== 'open') ui.set({ mode: 'open' });
    },
    escape() {
      const el = activeElement();
      if (el && typeof (el as HTMLElement).blur === 'function') (el as HTMLElement).blur();
      ui.set({ mode: 'closed', pinned: false });
    },
    windowBlur() {
      if (!insideHost() || trigger() !== 'click') return;
      armClose(blurCloseDelayMs);
    },
    dispose() {
      clearOpen();
      clearClose();
    },
  };
}
