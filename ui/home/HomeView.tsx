// The home grid: one card per feature that has one, in feature order; a card
// keeps its place empty until its feature brings its own. The quick-capture
// box sits under the grid.
import { CommandBox } from '../focus/CommandBox';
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
          if (c.card) return <Lazy key={f.id} load={c.card} />;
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
