// The root view. It carries the look settings as data attributes on the stage;
// the island and its wiring mount inside it.
import { useSettings, useUi } from './stores';

export function App() {
  const theme = useSettings((s) => s.theme);
  const shape = useSettings((s) => s.shape);
  const align = useSettings((s) => s.align);
  const motion = useSettings((s) => s.motion);
  const mode = useUi((s) => s.mode);
  return (
    <div class="stage" data-theme={theme} data-shape={shape} data-align={align} data-motion={motion ? 'on' : 'off'}>
      <div class="island" data-mode={mode} />
    </div>
  );
}
