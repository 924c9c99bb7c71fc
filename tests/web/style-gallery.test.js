'use strict';
// A gallery of the day page in both themes at 900, 640 and 400 px, with and without the open dialog,
// written as PNG files for a person to look at: into $QIV_ARTIFACTS/gallery, else the build
// folder's artifacts/gallery. Each engine writes its own, side by side: day-light-900-chromium.png
// beside day-light-900-webkit.png.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { test } = require('node:test');
const { useQiv, THEME_KEY } = require('./support/page');

const qiv = useQiv();

const GALLERY = process.env.QIV_ARTIFACTS
  ? path.join(process.env.QIV_ARTIFACTS, 'gallery')
  : path.join(process.env.QIV_BUILD_DIR || path.join(__dirname, '..', '..', 'build'), 'artifacts', 'gallery');

const WIDTHS = [900, 640, 400];
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

for (const theme of ['light', 'dark']) {
  test(`gallery: the ${theme} day page and dialog at ${WIDTHS.join(', ')} px`, async (t) => {
    fs.mkdirSync(GALLERY, { recursive: true });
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
      const day = path.join(GALLERY, `day-${theme}-${width}-${qiv.engine}.png`);
      await app.page.screenshot({ path: day, animations: 'disabled' });

      await app.row('Water the plants').locator('.task-delete').click();
      await app.page.waitForSelector('#confirm-overlay:not([hidden])');
      const dialog = path.join(GALLERY, `dialog-${theme}-${width}-${qiv.engine}.png`);
      await app.page.screenshot({ path: dialog, animations: 'disabled' });
      await app.page.keyboard.press('Escape');
      written.push(day, dialog);
    }

    for (const file of written) {
      assert.deepEqual(fs.readFileSync(file).subarray(0, 8), PNG_SIGNATURE, file);
    }
    assert.equal(await app.rows().then((rows) => rows.length), 4, 'the dialog was cancelled every time');
  });
}
