// Play, pause and skip on the desktop's media session; nothing happens without a host.
import { invokeSafe } from '../host/bridge';

export function mediaControl(action: string): Promise<null> {
  return invokeSafe('media_control', { action });
}
