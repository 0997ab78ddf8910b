// The lists without a cap, each stored with 10,000 entries, for the long-list
// test and benchmark: how to store them, open their view and scroll them to the end.
import { pageClockStart, watchedPage } from './chromium.mjs';

export const longListSize = 10_000;
const many = (make) => Array.from({ length: longListSize }, (_, i) => make(i));
const nine = new Date(pageClockStart).setHours(9);
/** Every third task wraps onto several lines. */
const taskText = (i) => `task ${i}${i % 3 ? '' : ' with a note long enough to wrap onto more lines'.repeat(3)}`;

/**
 * Each list: its stored settings and user data, the view that shows it, a row, the element that
 * scrolls it and whether a row holds a control the keyboard reaches.
 */
export const longLists = [
  {
    name: 'tasks',
    data: { todos: many((i) => ({ id: `t${i}`, text: taskText(i), done: false, createdAt: i })) },
    ui: { view: 'focus' },
    row: '.todo',
    scroller: '.todo-list',
    controls: true,
  },
  {
    name: 'pinned clips',
    data: { clips: many((i) => ({ text: `clip ${i}`, at: i, pinned: true })) },
    ui: { view: 'tools', toolsTab: 'clip' },
    row: '.tool-row',
    scroller: '.tools-body',
    controls: true,
  },
  {
    name: "a day's events",
    settings: { calendar: { sources: [{ id: 'c', name: 'C', url: 'https://cal.test/c.ics' }], remindMin: 10 } },
    data: { events: many((i) => ({ id: `e${i}`, title: `event ${i}`, start: nine, end: nine + 60_000, allDay: false, source: 'c' })) },
    ui: { view: 'calendar' },
    row: '.cal-ev',
    scroller: '.cal-list',
    controls: false,
  },
  {
    name: 'muted apps',
    settings: { notif: { enabled: false, hideContent: false, muted: many((i) => `app${i}`) } },
    ui: { view: 'settings', settingsTab: 'notif' },
    row: '.nf-muted .wl-i',
    scroller: '.st-body',
    controls: true,
  },
  {
    name: 'deck buttons',
    settings: { deck: many((i) => ({ id: `d${i}`, label: `b${i}`, icon: 'bolt', kind: 'keys', value: 'x' })) },
    ui: { view: 'tools', toolsTab: 'deck' },
    row: '.deck-btn',
    scroller: '.tools-body',
    controls: true,
  },
];

/** A new tab on the page at `url`, started on the list's stored entries, its view open and its rows drawn. */
export async function listPage(context, url, list) {
  const page = await watchedPage(context);
  // Seeded before any page script, so no page of an earlier load writes over it.
  await page.addInitScript(
    ([settings, data]) => {
      window.__NIMBARA__ = { platform: 'linux', invoke: async () => null, listen: async () => () => {} };
      localStorage.clear();
      localStorage.setItem('nimbara.settings.v1', JSON.stringify({ lang: 'en', slots: ['clock'], ...settings }));
      localStorage.setItem('nimbara.data.v1', JSON.stringify(data));
    },
    [list.settings ?? {}, list.data ?? {}],
  );
  await page.goto(url);
  await page.waitForSelector('.stage .pill');
  await page.evaluate((ui) => window.__nimbaraTest.uiStore.set({ mode: 'open', pinned: true, ...ui }), list.ui);
  await page.waitForSelector(list.row);
  return page;
}

/**
 * In the page: scrolls the list to its end a frame after another, each page reached as its "more"
 * row shows, until none is left; answers the frames' lengths meanwhile, in ms, shortest first.
 */
export async function scrollToTheEnd(scroller) {
  const el = document.querySelector(scroller);
  let last = performance.now();
  const frames = [];
  const frame = () =>
    new Promise((resolve) =>
      requestAnimationFrame((at) => {
        frames.push(at - last);
        last = at;
        resolve();
      }),
    );
  await frame();
  // At the end once no page is left to reach and the height has held for a few frames: the last
  // blocks are measured a frame or two after they are drawn, later on a busy machine.
  let steady = 0;
  let height = -1;
  for (let frames = 0; frames < 100_000 && steady < 3; frames++) {
    const end = el.scrollHeight - el.clientHeight;
    const atEnd = el.scrollTop >= end - 1 && !document.querySelector('.more-rows');
    steady = atEnd && el.scrollHeight === height ? steady + 1 : 0;
    height = el.scrollHeight;
    el.scrollTop = end;
    await frame();
  }
  return frames.sort((a, b) => a - b);
}
