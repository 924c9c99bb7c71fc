'use strict';
// A gallery of the day page in both themes at 900, 640 and 400 px, with and without the open dialog,
// written as PNG files for a person to look at: into $QIV_ARTIFACTS/gallery, else the build
// folder's artifacts/gallery. Each engine writes its own, side by side: day-light-900-chromium.png
// beside day-light-900-webkit.png.
const assert = require('node:assert/strict');
const { test } = require('./support/tests');
const { useQiv, THEME_KEY } = require('./support/page');
const { galleryFile, assertPngFiles } = require('./support/gallery');

const qiv = useQiv({ screenshots: true });

const WIDTHS = [900, 640, 400];

for (const theme of ['light', 'dark']) {
  test(`gallery: the ${theme} day page and dialog at ${WIDTHS.join(', ')} px`, async (t) => {
    const app = await qiv.open(t, { storage: { [THEME_KEY]: theme }, viewport: { width: WIDTHS[0], height: 700 } });
    await app.addTask('Morning run');
    await app.addTask('Read twenty pages');
    await app.addTask('Water the plants', 'weekly');
    await app.addTask('Write the long weekly letter home, with the news from the garden, the kitchen and the street');
    await app.row('Read twenty pages').locator('input[type="checkbox"]').check();
    await app.page.locator('#new-task-input').blur();

    const written = [];
    for (const width of WIDTHS) {
      await app.page.setViewportSize({ width, height: 700 });
      await app.row('Morning run').hover();
      const day = galleryFile(`day-${theme}-${width}`, qiv.engine);
      await app.page.screenshot({ path: day, animations: 'disabled' });

      await app.row('Water the plants').locator('.task-delete').click();
      await app.page.waitForSelector('#confirm-overlay:not([hidden])');
      const dialog = galleryFile(`dialog-${theme}-${width}`, qiv.engine);
      await app.page.screenshot({ path: dialog, animations: 'disabled' });
      await app.page.keyboard.press('Escape');
      written.push(day, dialog);
    }

    assertPngFiles(written);
    assert.equal(await app.rows().then((rows) => rows.length), 4, 'the dialog was cancelled every time');
  });
}
