'use strict';
// The theme: what "qiv-theme" holds, what the root and the theme button show, and what a switch touches.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, THEME_KEY, STORE_KEY } = require('./support/page');

const qiv = useQiv();

const MOON = '\u263E';
const SUN = '\u2600';
const LIGHT_BG = 'rgb(247, 243, 238)';
const DARK_BG = 'rgb(26, 24, 23)';

function themeState(page) {
  return page.evaluate((key) => {
    const button = document.getElementById('theme-toggle');
    return {
      attribute: document.documentElement.getAttribute('data-theme'),
      glyph: button.textContent,
      label: button.getAttribute('aria-label'),
      stored: localStorage.getItem(key),
      background: getComputedStyle(document.body).backgroundColor,
    };
  }, THEME_KEY);
}

// [what "qiv-theme" holds at start (null: nothing), theme applied, palette, theme after one click]
const START_CASES = [
  [null, 'light', LIGHT_BG, 'dark'],
  ['', 'light', LIGHT_BG, 'dark'],
  ['light', 'light', LIGHT_BG, 'dark'],
  ['dark', 'dark', DARK_BG, 'light'],
  ['sepia', 'sepia', LIGHT_BG, 'dark'],
  ['Dark', 'Dark', LIGHT_BG, 'dark'],
];

for (const [stored, applied, background, afterClick] of START_CASES) {
  test(`stored theme ${JSON.stringify(stored)}: "${applied}" is applied and written back, one click gives "${afterClick}"`, async (t) => {
    const app = await qiv.open(t, stored === null ? {} : { storage: { [THEME_KEY]: stored } });
    assert.deepEqual(await themeState(app.page), {
      attribute: applied,
      glyph: applied === 'dark' ? SUN : MOON,
      label: 'Toggle dark mode',
      stored: applied,
      background,
    });
    await app.page.click('#theme-toggle');
    assert.deepEqual(await themeState(app.page), {
      attribute: afterClick,
      glyph: afterClick === 'dark' ? SUN : MOON,
      label: 'Toggle dark mode',
      stored: afterClick,
      background: afterClick === 'dark' ? DARK_BG : LIGHT_BG,
    });
  });
}

test('the choice survives a restart, and clicks alternate between the two themes', async (t) => {
  const app = await qiv.open(t, { storage: { [THEME_KEY]: 'dark' } });
  await app.page.click('#theme-toggle');
  await app.restart();
  assert.equal((await themeState(app.page)).attribute, 'light');
  const seen = [];
  for (let i = 0; i < 3; i += 1) {
    await app.page.click('#theme-toggle');
    const { attribute, glyph, stored } = await themeState(app.page);
    seen.push([attribute, glyph, stored]);
  }
  assert.deepEqual(seen, [['dark', SUN, 'dark'], ['light', MOON, 'light'], ['dark', SUN, 'dark']]);
  await app.restart();
  assert.equal((await themeState(app.page)).attribute, 'dark');
});

test('a switch touches no task data and redraws nothing', async (t) => {
  const app = await qiv.open(t);
  await app.addTask('Read');
  await app.addTask('Run', 'daily');
  await app.row('Read').locator('input[type="checkbox"]').check();
  const storeBefore = await app.storageText(STORE_KEY);
  await app.evaluate(() => {
    for (const row of document.querySelectorAll('#task-list > li')) row.dataset.marked = 'yes';
  });
  await app.recordStorageWrites();

  await app.page.click('#theme-toggle');
  await app.page.click('#theme-toggle');

  assert.deepEqual(await app.storageWrites(), [[THEME_KEY, 'dark'], [THEME_KEY, 'light']]);
  assert.equal(await app.storageText(STORE_KEY), storeBefore);
  const rows = await app.evaluate(() => [...document.querySelectorAll('#task-list > li')].map((row) => row.dataset.marked));
  assert.deepEqual(rows, ['yes', 'yes'], 'the same rows stay in the list');
  assert.deepEqual(await app.rows(), [
    { id: 1, text: 'Read', completed: true, badge: null },
    { id: 2, text: 'Run', completed: false, badge: 'DAILY' },
  ]);
});

test('a second window keeps its own theme until its next start, then shows the last stored choice', async (t) => {
  const app = await qiv.open(t);
  const other = await app.openWindow();

  await app.page.click('#theme-toggle');
  assert.equal((await themeState(app.page)).attribute, 'dark');
  const untouched = await themeState(other.page);
  assert.deepEqual([untouched.attribute, untouched.glyph, untouched.background], ['light', MOON, LIGHT_BG]);

  await other.reload();
  const restarted = await themeState(other.page);
  assert.deepEqual([restarted.attribute, restarted.glyph, restarted.background], ['dark', SUN, DARK_BG]);
});

test('storage that refuses the theme still lets it be applied and switched, without an error', async (t) => {
  // Today already has its entry, so the start writes nothing but the theme.
  const app = await qiv.open(t, {
    storage: { [STORE_KEY]: { '2025-01-08': { tasks: [] }, recurring: [] } },
    failStorageWrites: true,
  });
  const start = await themeState(app.page);
  assert.deepEqual([start.attribute, start.glyph, start.stored], ['light', MOON, null]);
  await app.page.click('#theme-toggle');
  const switched = await themeState(app.page);
  assert.deepEqual([switched.attribute, switched.glyph, switched.background, switched.stored], ['dark', SUN, DARK_BG, null]);
});
