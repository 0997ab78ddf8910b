import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, expect, it } from 'vitest';
import { freshPage, loadViews } from '../app/testSupport';
import { uiStore } from '../state/stores';
import { ToolsView } from './ToolsView';

let root: HTMLElement;

afterEach(() => {
  act(() => render(null, root));
  root.remove();
});

it('offers the seven tools, shows the translator on its tab and the not-yet note on the others', async () => {
  freshPage('en');
  await loadViews();
  uiStore.set({ toolsTab: 'translate' });
  root = document.createElement('div');
  document.body.append(root);
  act(() => render(<ToolsView />, root));
  const tabs = [...root.querySelectorAll('.seg button')];
  expect(tabs.map((b) => b.textContent)).toEqual(['Translate', 'Clipboard', 'File shelf', 'Notes', 'Deck', 'Notifs', 'System']);
  expect(root.querySelector('.tools-body .translate')).not.toBeNull();
  act(() => (tabs[3] as HTMLButtonElement).click());
  expect(uiStore.get().toolsTab).toBe('notes');
  expect(root.querySelector('.tools-body')?.textContent).toBe('Not available in this version yet.');
  act(() => uiStore.set({ dragging: true }));
  expect(root.querySelector('.tools-body')?.className).toBe('tools-body drop-on');
});
