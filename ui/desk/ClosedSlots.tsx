// The closed island: the mascot and one slot, chosen afresh whenever the focus
// timer, the media record, the chosen slots or the rotation counter change.
import { useEffect, useState } from 'preact/hooks';
import { Contained } from '../kit/Contained';
import { visibleInterval } from '../kit/pageVisibility';
import { useMedia, useTimer } from '../state/live';
import { useSettings } from '../state/stores';
import { chooseSlot, rotationMs } from './carousel';
import { NextEventContext, useNextEvent } from '../calendar/CalendarSlot';
import { Mascot } from './Mascot';
import { hasSlotWidget, slotWidget } from './slotWidgets';
import './closed.css';

/**
 * The rotation counter; a new period restarts the timer but keeps the count.
 * Slots nobody sees do not turn: the count rests while the page is hidden.
 */
function useRotation(slotSeconds: unknown): number {
  const [tick, setTick] = useState(0);
  const period = rotationMs(slotSeconds);
  useEffect(() => visibleInterval(() => setTick((n) => n + 1), period), [period]);
  return tick;
}

export function ClosedSlots() {
  const slots = useSettings((s) => s.slots);
  const slotSeconds = useSettings((s) => s.slotSeconds);
  const musicPriority = useSettings((s) => s.musicPriority);
  // Plain values, not the record: the host reports the media state about once a second even when
  // nothing has changed, and a new record each time would redraw the closed island for nothing.
  const hasSession = useMedia((s) => !!s.media?.hasSession);
  const title = useMedia((s) => s.media?.title ?? '');
  const playing = useMedia((s) => !!s.media?.playing);
  const phase = useTimer((s) => s.pomo.phase);
  const tick = useRotation(slotSeconds);
  // One answer for both the choice below and what the calendar slot draws.
  const nextEvent = useNextEvent();

  const id = chooseSlot({
    phase,
    musicPriority,
    media: { hasSession, title, playing },
    slots,
    tick,
    hasEvent: nextEvent.next !== undefined,
    available: hasSlotWidget,
  });
  const Widget = slotWidget(id);
  const Clock = slotWidget('clock');

  return (
    <>
      <span class="mascot">
        <Mascot playing={playing} />
      </span>
      <div class="slot-wrap">
        {/* Keyed by the slot id: a new slot plays its entry animation, the same one stays put. */}
        {/* A slot that throws gives way to the clock, which never lacks what it shows. */}
        <div class="slot" key={id} data-slot={id}>
          <NextEventContext.Provider value={nextEvent}>
            {Widget && (
              <Contained name={`slot ${id}`} fallback={() => Clock && <Clock />}>
                <Widget />
              </Contained>
            )}
          </NextEventContext.Provider>
        </div>
      </div>
    </>
  );
}
