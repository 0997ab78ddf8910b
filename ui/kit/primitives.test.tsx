import { render, type ComponentChild } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { Icon } from './icons';
import { iconPaths } from './iconPaths';
import { Card, Empty, Equalizer, Pct, Ring, Segmented, Sparkline, Toggle } from './primitives';

let host: HTMLElement | null = null;

function mount(node: ComponentChild): HTMLElement {
  host = document.createElement('div');
  document.body.append(host);
  act(() => render(node, host!));
  return host;
}

afterEach(() => {
  if (host) {
    render(null, host);
    host.remove();
    host = null;
  }
});

const click = (el: Element) => void act(() => (el as HTMLElement).click());

describe('Icon', () => {
  it('draws an outline icon at the default size, hidden from assistive technology', () => {
    const svg = mount(<Icon name="home" />).querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('18');
    expect(svg.getAttribute('height')).toBe('18');
    expect(svg.getAttribute('viewBox')).toBe('0 0 24 24');
    expect(svg.getAttribute('fill')).toBe('none');
    expect(svg.getAttribute('stroke')).toBe('currentColor');
    expect(svg.getAttribute('stroke-width')).toBe('1.8');
    expect(svg.getAttribute('stroke-linecap')).toBe('round');
    expect(svg.getAttribute('stroke-linejoin')).toBe('round');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.querySelectorAll('path')).toHaveLength(1);
  });

  it.each(['play', 'pause', 'next', 'prev', 'skip', 'stop'])('fills %s with a thin line whatever stroke is asked', (name) => {
    const svg = mount(<Icon name={name} stroke={3} size={15} class="x" />).querySelector('svg')!;
    expect(svg.getAttribute('fill')).toBe('currentColor');
    expect(svg.getAttribute('stroke-width')).toBe('1.2');
    expect(svg.getAttribute('width')).toBe('15');
    expect(svg.getAttribute('class')).toBe('x');
  });

  it('draws the globe for an unknown name and next for skip', () => {
    const root = mount(
      <>
        <Icon name="no-such-icon" />
        <Icon name="skip" />
      </>,
    );
    const [unknown, skip] = [...root.querySelectorAll('path')].map((p) => p.getAttribute('d'));
    expect(unknown).toBe(iconPaths.globe);
    expect(skip).toBe(iconPaths.next);
  });
});

describe('Sparkline', () => {
  it('is an empty drawing of the given size with fewer than two values', () => {
    const svg = mount(<Sparkline values={[3]} width={60} height={20} />).querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe('60');
    expect(svg.getAttribute('height')).toBe('20');
    expect(svg.children).toHaveLength(0);
  });

  it('draws base line, area, line and end dot in that order', () => {
    const svg = mount(<Sparkline values={[1, 3, 2]} area base={0} up />).querySelector('svg')!;
    expect([...svg.children].map((c) => c.getAttribute('class'))).toEqual([
      'spark-base',
      'spark-area',
      'spark-line',
      'spark-dot',
    ]);
    expect(svg.querySelector('.spark-base')!.getAttribute('stroke-dasharray')).toBe('2 3');
    expect(svg.querySelector('.spark-area')!.getAttribute('fill-opacity')).toBe('0.12');
    expect(svg.querySelector('.spark-dot')!.getAttribute('r')).toBe('2.2');
    // The dot sits inside the box, short of its right edge by the line's padding.
    expect(svg.querySelector('.spark-dot')!.getAttribute('cx')).toBe('77.4');
  });

  it.each([
    { up: null, colour: 'var(--fg-2)' },
    { up: true, colour: 'var(--up)' },
    { up: false, colour: 'var(--down)' },
  ])('colours the line $colour for up = $up', ({ up, colour }) => {
    const line = mount(<Sparkline values={[1, 2]} up={up} />).querySelector('.spark-line')!;
    expect(line.getAttribute('stroke')).toBe(colour);
  });

  it('draws no base line or area unless asked', () => {
    const svg = mount(<Sparkline values={[1, 2]} />).querySelector('svg')!;
    expect(svg.querySelector('.spark-base')).toBeNull();
    expect(svg.querySelector('.spark-area')).toBeNull();
  });
});

describe('Ring', () => {
  it.each([
    { progress: 1.4, offset: 0, cap: 'round' },
    { progress: -0.2, offset: 1, cap: 'butt' },
    { progress: 0.5, offset: 0.5, cap: 'round' },
  ])('draws progress $progress', ({ progress, offset, cap }) => {
    const root = mount(
      <Ring progress={progress} size={54} stroke={5} color="var(--gold)">
        <b>in</b>
      </Ring>,
    );
    const arc = root.querySelector('.ring-arc')!;
    const c = 2 * Math.PI * 24.5;
    expect(Number(arc.getAttribute('stroke-dasharray'))).toBeCloseTo(c);
    expect(Number(arc.getAttribute('stroke-dashoffset'))).toBeCloseTo(c * offset);
    expect(arc.getAttribute('stroke-linecap')).toBe(cap);
    expect(arc.getAttribute('stroke')).toBe('var(--gold)');
    // Starts at 12 o'clock.
    expect(arc.getAttribute('transform')).toBe('rotate(-90 27 27)');
    expect(root.querySelector('.ring-c b')!.textContent).toBe('in');
  });
});

describe('Toggle', () => {
  it.each([true, false])('exposes state %s as a switch and asks for the opposite', (on) => {
    const onChange = vi.fn();
    const button = mount(<Toggle on={on} onChange={onChange} label="Suara" />).querySelector('button')!;
    expect(button.getAttribute('role')).toBe('switch');
    expect(button.getAttribute('aria-checked')).toBe(String(on));
    expect(button.getAttribute('aria-label')).toBe('Suara');
    expect(button.classList.contains('on')).toBe(on);
    click(button);
    expect(onChange).toHaveBeenCalledExactlyOnceWith(!on);
  });
});

describe('Segmented', () => {
  const options = [
    { value: 's', label: 'S' },
    { value: 'm', label: 'M' },
    { value: 'l', label: 'L' },
  ] as const;

  it('marks the current option and reports every click, the marked one included', () => {
    const onChange = vi.fn();
    const buttons = mount(<Segmented value="m" options={options} onChange={onChange} />).querySelectorAll('button');
    expect([...buttons].map((b) => b.textContent)).toEqual(['S', 'M', 'L']);
    expect([...buttons].map((b) => b.classList.contains('on'))).toEqual([false, true, false]);
    click(buttons[1]!);
    click(buttons[2]!);
    expect(onChange.mock.calls).toEqual([['m'], ['l']]);
  });

  it('marks none when the value matches no option', () => {
    const root = mount(<Segmented value={'xl' as string} options={options} onChange={() => {}} />);
    expect(root.querySelectorAll('button.on')).toHaveLength(0);
  });
});

describe('Card', () => {
  it.each([
    { name: 'title', props: { title: 'Pasar' }, header: true },
    { name: 'right-hand element', props: { right: <span>r</span> }, header: true },
    { name: 'icon only', props: { icon: 'chart' }, header: false },
    { name: 'nothing', props: {}, header: false },
  ])('has a header row only with a title or right-hand element ($name)', ({ props, header }) => {
    const root = mount(
      <Card {...props} class="b-x">
        <p>body</p>
      </Card>,
    );
    const card = root.querySelector('section.card.b-x')!;
    expect(card.querySelector('.card-h') !== null).toBe(header);
    expect(card.lastElementChild!.textContent).toBe('body');
  });

  it('puts the icon before the title and passes clicks on', () => {
    const onClick = vi.fn();
    const root = mount(<Card title="Pasar" icon="chart" right={<i class="r" />} onClick={onClick} />);
    const t = root.querySelector('.card-t')!;
    expect(t.firstElementChild!.tagName.toLowerCase()).toBe('svg');
    expect(t.textContent).toBe('Pasar');
    expect(root.querySelector('.card-h > .r')).not.toBeNull();
    click(root.querySelector('.card')!);
    expect(onClick).toHaveBeenCalledOnce();
  });
});

describe('Pct', () => {
  it.each([
    { v: 0.004, text: '0.00%', cls: 'pct' },
    { v: -1.5, text: '\u22121.50%', cls: 'pct down' },
    { v: 2, text: '+2.00%', cls: 'pct up big' },
  ])('$v renders $text with classes "$cls"', ({ v, text, cls }) => {
    const span = mount(<Pct v={v} class={cls.endsWith('big') ? 'big' : undefined} />).querySelector('span')!;
    expect(span.textContent).toBe(text);
    expect(span.className).toBe(cls);
  });
});

describe('Equalizer', () => {
  it('staggers each bar by 0.13 s and marks the row while playing', () => {
    const root = mount(<Equalizer playing bars={5} />);
    const eq = root.querySelector('.eq')!;
    expect(eq.classList.contains('on')).toBe(true);
    expect(eq.getAttribute('aria-hidden')).toBe('true');
    expect([...eq.children].map((b) => (b as HTMLElement).style.animationDelay)).toEqual([
      '0.00s',
      '0.13s',
      '0.26s',
      '0.39s',
      '0.52s',
    ]);
  });

  it('rests with four bars by default', () => {
    const eq = mount(<Equalizer playing={false} />).querySelector('.eq')!;
    expect(eq.classList.contains('on')).toBe(false);
    expect(eq.children).toHaveLength(4);
  });
});

describe('Empty', () => {
  it('shows the icon above its paragraph', () => {
    const root = mount(<Empty icon="calendar">Hari yang lapang.</Empty>);
    const block = root.querySelector('.empty')!;
    expect(block.firstElementChild!.tagName.toLowerCase()).toBe('svg');
    expect(block.querySelector('p')!.textContent).toBe('Hari yang lapang.');
  });
});
