'use strict';
// A multiple click whose first click opens the day view from another view: the clicks after it
// land on the day's rows, drawn by then under the pointer, and act on nothing there. A multiple
// click within one view keeps its meaning.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, STORE_KEY } = require('./support/page');
const { task, TODAY } = require('./support/fixtures');
const { serverClick } = require('./support/x_server');

const qiv = useQiv();

// Every day of January, and the day `also`, holds many open tasks, so that whichever day a way in
// opens, its rows reach under the pointer.
const TASKS_A_DAY = 50;
function storeWithTasks(also) {
  const keys = Array.from({ length: 31 }, (_, i) => `2025-01-${String(i + 1).padStart(2, '0')}`);
  if (also && !keys.includes(also)) keys.push(also);
  const store = {};
  keys.forEach((key, day) => {
    store[key] = { tasks: Array.from({ length: TASKS_A_DAY }, (_, i) => task((day + 1) * 100 + i, `Task ${i + 1}`)) };
  });
  return { storage: { [STORE_KEY]: store } };
}
// A busy machine may space a run's clicks out past the engine's double-click time: a run that the
// page did not see as one is tried again on a fresh page.
const ATTEMPTS = 3;

// The first of the view's elements matching `selector` with a spot that, once the day view is open
// on its day, lies on a row's label there, where a run's later clicks land: { selector, key,
// position } or null. Every day with tasks draws its rows alike: today's stand for them. A row comes
// in from 6 px above and a little narrower, which the spot allows for. The element is scrolled into
// the viewport, and the page is left as it was found.
const aim = (app, view, selector) => app.evaluate(([shownView, wanted, today]) => {
  // The labels' boxes in the day view at the present scroll, their rows' entrances left out.
  const dayLabels = () => {
    const scroll = window.scrollY;
    navigateToDay(today);
    const labels = [...document.querySelectorAll('#task-list > li')].map((row) => {
      row.style.animation = 'none';
      return row.querySelector(':scope > label').getBoundingClientRect();
    });
    currentDate = parseDateKey(today);
    syncDateKey();
    switchView(shownView);
    window.scrollTo(0, scroll);
    return labels;
  };
  const spot = (box, label) => {
    const x = [Math.max(box.left + 2, label.left + 4), Math.min(box.right - 2, label.right - 20)];
    const y = [Math.max(box.top + 2, label.top + 2), Math.min(box.bottom - 2, label.bottom - 8)];
    if (x[0] > x[1] || y[0] > y[1]) return null;
    return { x: (x[0] + x[1]) / 2 - box.left, y: (y[0] + y[1]) / 2 - box.top };
  };
  let labels = null;
  let labelsAt = null;
  // The view is drawn anew by each look at the day view: its elements are found again by place.
  const count = document.querySelectorAll(wanted).length;
  for (let i = 0; i < count; i += 1) {
    let element = document.querySelectorAll(wanted)[i];
    const outside = element.getBoundingClientRect();
    if (outside.top < 0 || outside.bottom > innerHeight) element.scrollIntoView({ block: 'center' });
    if (labelsAt !== window.scrollY) {
      labelsAt = window.scrollY;
      labels = dayLabels();
      element = document.querySelectorAll(wanted)[i];
    }
    const box = element.getBoundingClientRect();
    const position = labels.map((label) => spot(box, label)).find((p) => p !== null);
    const key = element.dataset.dateKey;
    if (position) return { selector: key ? `${wanted}[data-date-key="${key}"]` : wanted, key: key || today, position };
  }
  return null;
}, [view, selector, TODAY]);

// Clicks `selector` `count` times in a row, by the driver or through the X server; gives back the
// viewport point and the count of each press as the page saw it.
async function clickRun(app, way, selector, count, position = null) {
  if (way === 'X server') return serverClick(app, selector, { count, position });
  const presses = await app.pressesDuring(() => app.page.locator(selector).click({ clickCount: count, ...(position && { position }) }));
  return { point: app.page.pointer, presses };
}

// What the day view holds under the point: the row and the element's kind.
const dayAt = (app, point) => app.evaluate(({ x, y }) => {
  const hit = document.elementFromPoint(x, y);
  const row = hit && hit.closest('#task-list > li');
  return row && { row: [...row.parentNode.children].indexOf(row), kind: hit.localName };
}, point);

// The page's own state that a stray click would change, with the store written out.
const changes = (app) => app.settle().then(() => app.evaluate(() => ({
  ticked: [...document.querySelectorAll('input[type="checkbox"]')].filter((c) => c.checked).map((c) => c.id),
  stored: JSON.parse(localStorage.getItem('qiv-store'))[currentDateKey].tasks.filter((x) => x.completed).map((x) => x.id),
  steps: undoStack.length,
  selected: selectedTaskId,
  dialog: !document.getElementById('confirm-overlay').hidden,
  editing: document.querySelectorAll('.inline-edit').length,
})));
const NO_CHANGES = { ticked: [], stored: [], steps: 0, selected: null, dialog: false, editing: 0 };

test('the clicks after the one that opens the day view act on nothing under the pointer, from every view; the day\'s own double click ticks twice', async (t) => {
  const cases = [
    // [view, what is clicked (the first that suits of the matching elements), how many times]
    ['week', '.kanban-header', 2],
    ['week', '.kanban-header', 3],
    ['month', '.month-open-day', 2],
    ['month', '.month-open-day', 3],
    // The cell's first click chooses the day and its second opens it: the third lands on the day.
    ['month', '.month-cell[data-date-key]', 3],
    ['year', '.year-cell[data-date-key]', 2],
    ['year', '.year-cell[data-date-key]', 3],
  ];
  // WebKitWebDriver's own clicks do not come as one run on a busy machine: on WebKit they go
  // through the X server, as a real mouse's do.
  const ways = qiv.engine === 'webkit' ? ['X server'] : ['driver'];
  for (const way of ways) {
    for (const [view, selector, count] of cases) {
      const name = `${way}, ${count} clicks, ${view}: ${selector}`;
      // Each case on a fresh page, given back when the case ends, so that the cases share a browser.
      await t.test(name, async (st) => {
        const app = await qiv.open(st, storeWithTasks());
        const inView = async () => {
          await app.page.click(`.view-tab[data-view="${view}"]`);
          const found = await aim(app, view, selector);
          assert.ok(found, `${name}: no element with a row's label under it in the day view`);
          return found;
        };
        let target = await inView();
        // The aimed day gets its tasks where it has none yet.
        const stored = storeWithTasks(target.key);
        let fresh = target.key.startsWith('2025-01-');
        let run;
        for (let attempt = 1; attempt <= ATTEMPTS; attempt += 1) {
          if (!fresh) {
            await app.restart(stored);
            target = await inView();
          }
          fresh = false;
          run = await clickRun(app, way, target.selector, count, target.position);
          if (run.presses.join() === [1, 2, 3].slice(0, count).join()) break;
        }
        assert.deepEqual(run.presses, [1, 2, 3].slice(0, count), `${name}: the page saw one run of clicks`);
        assert.equal(await app.page.isVisible('#view-day'), true, name);
        assert.equal(await app.viewedDateKey(), target.key, name);
        // The fault needs this: the later clicks landed on a row's label.
        const under = await dayAt(app, run.point);
        assert.deepEqual(under && under.kind, 'label', `${name}: under the pointer: ${JSON.stringify(under)}`);
        assert.deepEqual(await changes(app), NO_CHANGES, name);

        // A double click aimed at the day view itself, on another row, ticks and unticks it.
        const other = `#task-list > li:nth-child(${under.row > 2 ? under.row - 1 : under.row + 3}) > label`;
        const own = await clickRun(app, way, other, 2);
        assert.deepEqual(own.presses, [1, 2], `${name}: a double click of its own`);
        assert.deepEqual(await changes(app), { ...NO_CHANGES, steps: 2 }, name);
      });
    }
  }
});
