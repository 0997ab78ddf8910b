// The home grid: one card per feature that has one, in feature order; a card
// keeps its place empty until its feature brings its own. The quick-capture
// box sits under the grid.
import { CommandBox } from '../focus/CommandBox';
import { FailedPart } from '../kit/Contained';
import { Icon } from '../kit/icons';
import { Lazy } from '../kit/lazy';
import { Card } from '../kit/primitives';
import { features } from '../state/registry';

export function HomeView() {
  return (
    <div class="home">
      <div class="bento">
        {features().map((f) => {
          const c = f.homeCard;
          if (!c) return null;
          if (c.card) {
            // A card that throws keeps its place in the grid with the failure line.
            const failed = () => (
              <Card class={`${c.area} b-failed`}>
                <FailedPart />
              </Card>
            );
            return <Lazy key={f.id} load={c.card} name={`card ${f.id}`} fallback={failed} />;
          }
          return (
            <Card key={f.id} class={`${c.area} b-idle`}>
              <Icon name={c.icon} size={20} />
            </Card>
          );
        })}
      </div>
      <CommandBox />
    </div>
  );
}
