'use strict';
// Where the driver's pointer input aims: at an element come to rest. A busy machine widens the gap
// between taking the aim and the engine's hit test, in which a row may still move.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv } = require('./support/page');
const { storedToday, task } = require('./support/fixtures');

const qiv = useQiv();

const open = (t, count) => qiv.open(t, storedToday(Array.from({ length: count }, (_, i) => task(i + 1, `Task ${i + 1}`))));

// The middle of the last row's × where the row comes to rest.
const restingMiddle = (app) => app.evaluate(async () => {
  await Promise.all(document.getAnimations().map((a) => a.finished));
  const box = document.querySelector('#task-list > li:last-child .task-delete').getBoundingClientRect();
  return [box.left + box.width / 2, box.top + box.height / 2];
});

// A click and a measure of the box alike aim at where a row still held in its entrance delay comes
// to rest, not at its start pose (raised, shrunk, and off the × by most of its half width).
const AIMS = [
  ['a click', async (app) => {
    await app.evaluate(() => {
      window.__clickedAt = null;
      document.addEventListener('click', (e) => { window.__clickedAt = [e.clientX, e.clientY]; }, true);
    });
    await app.page.click('#task-list > li:last-child .task-delete');
    assert.equal(await app.page.isVisible('#confirm-delete'), true);
    return app.evaluate(() => window.__clickedAt);
  }],
  ['a measure of the box', async (app) => {
    const box = await app.page.locator('#task-list > li:last-child .task-delete').boundingBox();
    return [box.x + box.width / 2, box.y + box.height / 2];
  }],
];

test('a row still held in its entrance delay is aimed at where it comes to rest', async (t) => {
  for (const [way, aim] of AIMS) {
    await t.test(way, async (st) => {
      const app = await open(st, 12);
      // Drawn anew, the last row waits out a long delay in its start pose.
      await app.evaluate(() => {
        renderTasks(currentTasks);
        document.querySelector('#task-list > li:last-child').style.animationDelay = '5000ms';
      });
      const aimed = await aim(app);
      const rest = await restingMiddle(app);
      assert.ok(Math.abs(aimed[0] - rest[0]) <= 1 && Math.abs(aimed[1] - rest[1]) <= 1, `aimed at ${aimed}, the × at rest is at ${rest}`);
    });
  }
});
