// Play, pause and skip on the desktop's media session; nothing happens without a host.
import { invokeSafe } from '../host/bridge';

export function mediaControl(action: string): Promise<null> {
  return invokeSafe('media_control', { action });
}

/** Moves the playing track to a position in ms; the host takes whole numbers only. */
export function mediaSeek(positionMs: number): Promise<null> {
  return invokeSafe('media_seek', { positionMs: Number.isFinite(positionMs) ? Math.round(positionMs) : 0 });
}
