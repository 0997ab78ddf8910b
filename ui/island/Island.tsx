// The island: the stage that fills the host's window and the pill inside it.
// The pill animates between modes inside a window that is resized only once
// per displayed mode: at once when it grows, after the pill's animation when
// it shrinks.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import { invokeSafe, isDesktop } from '../host/bridge';
import type { Shape, Size } from '../state/records';
import { lazy, Lazy } from '../kit/lazy';
import { useMedia, useQuotes, useStats } from '../state/live';
import { features } from '../state/registry';
import { settingsStore, uiStore, useSettings, useUi } from '../state/stores';
import { Contained } from '../kit/Contained';
import { accentStyle } from '../kit/themes';
import { after } from '../kit/timers';
import { canShrink, edgeColor, shrinkDelayMs, wantedMode } from './modes';
import { PeekCard } from './PeekCard';
import { createIslandInput } from './pointer';
import { floatGap, modeRank, pillPad, pillSize, windowSize, type IslandMode } from './sizes';
import './island.css';

/**
 * The mode the window is sized for. Growing applies in the same render;
 * shrinking waits until `wanted` has held still for the shrink delay.
 */
export function useDisplayedMode(wanted: IslandMode, motion: boolean): IslandMode {
  const [settled, setSettled] = useState<IslandMode>('closed');
  const displayed = modeRank[wanted] >= modeRank[settled] ? wanted : settled;
  useLayoutEffect(() => {
    if (displayed !== settled) {
      setSettled(displayed);
      return undefined;
    }
    if (wanted === settled) return undefined;
    return after(motion ? shrinkDelayMs : 0, () => setSettled(wanted));
  }, [wanted, motion, displayed, settled]);
  return displayed;
}

/** One size request per change of what the window must hold; visibility after the first answer. */
function useWindowRequests(shape: Shape, size: Size, align: string, displayed: IslandMode): void {
  const asked = useRef(false);
  useLayoutEffect(() => {
    const { w, h } = windowSize(shape, size, displayed);
    const request = invokeSafe('set_window_size', { w, h, align });
    if (asked.current) return;
    asked.current = true;
    // Shown only once it has its size, so it never flashes at the host's default size; and, like
    // every later request, not over a full-screen application that came first.
    void request.then(() =>
      invokeSafe('set_visible', { visible: !(settingsStore.get().hideFullscreen && uiStore.get().fullscreen) }),
    );
  }, [shape, size, align, displayed]);
}

function screenWidth(): number {
  return typeof screen === 'object' && screen ? screen.width : 0;
}

const px = (n: number) => `${n}px`;

/** What a closed island that throws gives way to: the clock slot, which needs nothing stored. */
function ClockInstead() {
  const Clock = features().find((f) => f.slot?.id === 'clock')?.slot?.widget;
  if (!Clock) return null;
  return (
    <div class="slot-wrap">
      <div class="slot" data-slot="clock">
        <Clock />
      </div>
    </div>
  );
}

// The open panel arrives on first opening; the closed island does not carry it.
const openPanel = lazy(() => import('./OpenPanel').then((m) => m.OpenPanel));

export function Island() {
  const theme = useSettings((s) => s.theme);
  const shape = useSettings((s) => s.shape);
  const size = useSettings((s) => s.size);
  const align = useSettings((s) => s.align);
  const accent = useSettings((s) => s.accent);
  const motion = useSettings((s) => s.motion);
  const overlapMode = useSettings((s) => s.overlapMode);
  const overlapSmart = useSettings((s) => s.overlapSmart);
  const overlapApps = useSettings((s) => s.overlapApps);
  const watch = useSettings((s) => s.watch);

  const mode = useUi((s) => s.mode);
  const alerts = useUi((s) => s.alerts);
  // Reduced to a flag here so the once-a-second statistics re-render only when it flips.
  const shrink = useStats((s) =>
    canShrink({ overlapMode, overlapSmart, overlapApps, size, align, sys: s.sys, screenWidth: screenWidth() }),
  );
  const covering = useStats((s) => !!s.sys?.covering);
  const playing = useMedia((s) => !!s.media?.playing);
  const artColor = useMedia((s) => s.artColor);
  // The colour alone: a quote refresh re-renders the whole island only when it changes.
  const edge = useQuotes((s) => edgeColor({ alert: alerts[0], playing, artColor, watch, quotes: s.quotes }));
  const Closed = features().find((f) => f.closedIsland)?.closedIsland;

  const wanted = wantedMode(mode, alerts.length, shrink, covering);
  const displayed = useDisplayedMode(wanted, motion);
  useWindowRequests(shape, size, align, displayed);

  const input = useMemo(
    () =>
      createIslandInput({
        ui: uiStore,
        trigger: () => settingsStore.get().trigger,
        insideHost: () => isDesktop,
        activeElement: () => document.activeElement,
      }),
    [],
  );

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') input.escape();
    };
    const onBlur = () => input.windowBlur();
    window.addEventListener('keydown', onKey);
    window.addEventListener('blur', onBlur);
    return () => {
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('blur', onBlur);
      input.dispose();
    };
  }, [input]);

  const pill = pillSize(size, wanted);
  const pad = pillPad(displayed);
  const closed = pillSize(size, 'closed');
  const peek = pillSize(size, 'peek');
  const open = pillSize(size, 'open');
  const stageStyle: Record<string, string> = {
    '--edge': edge,
    '--cw': px(closed.w),
    '--ch': px(closed.h),
    '--pw': px(peek.w),
    '--ph': px(peek.h),
    '--ow': px(open.w),
    '--oh': px(open.h),
    ...accentStyle(accent),
    padding: `${px(floatGap(shape, displayed))} ${px(pad)} ${px(pad)}`,
  };
  const alert = alerts[0];
  const hidden = (m: IslandMode) => (wanted === m ? undefined : true);

  return (
    <div
      class="stage"
      data-theme={theme}
      data-shape={shape}
      data-align={align}
      data-motion={motion ? 'on' : 'off'}
      style={stageStyle}
    >
      <div
        class="pill"
        data-mode={wanted}
        style={{ width: px(pill.w), height: px(pill.h) }}
        onMouseEnter={input.pointerEnter}
        onMouseLeave={input.pointerLeave}
        onClick={input.click}
      >
        <div class="pill-fx" aria-hidden="true">
          <span />
          <span />
        </div>
        <div class="layer l-closed" aria-hidden={hidden('closed')}>
          {Closed && (
            <Contained name="closed island" fallback={ClockInstead}>
              <Closed />
            </Contained>
          )}
        </div>
        <div class="layer l-peek" aria-hidden={hidden('peek')}>
          {alert && (
            <Contained key={alert.id} name="peek card">
              <PeekCard alert={alert} />
            </Contained>
          )}
        </div>
        <div class="layer l-open" aria-hidden={hidden('open')}>
          {(wanted === 'open' || displayed === 'open') && <Lazy load={openPanel} name="open panel" />}
        </div>
      </div>
    </div>
  );
}
