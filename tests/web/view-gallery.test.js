'use strict';
// A gallery of the week board, the month calendar and the year grid in both themes at 900, 640
// and 400 px, written as PNG files for a person to look at (support/gallery.js says where):
// week-light-900-chromium.png beside week-light-900-webkit.png.
const { test } = require('./support/tests');
const { useQiv, STORE_KEY, THEME_KEY } = require('./support/page');
const { galleryFile, assertPngFiles } = require('./support/gallery');

const qiv = useQiv({ screenshots: true });

const WIDTHS = [900, 640, 400];
const TODAY = '2025-06-18';

// Half a year behind today with every kind of day (done, partly done, missed, empty), and a week
// around today with short and long texts, a daily rule and an empty day.
function galleryStore() {
  const store = {};
  let id = 0;
  const task = (text, completed) => ({ id: ++id, text, completed });
  for (let day = new Date(Date.UTC(2025, 0, 1)); day < new Date(Date.UTC(2025, 5, 16)); day.setUTCDate(day.getUTCDate() + 1)) {
    const n = day.getUTCDate() + day.getUTCMonth() * 3;
    if (n % 7 === 3) continue;
    store[day.toISOString().slice(0, 10)] = { tasks: [task('Morning run', n % 5 !== 0), task('Read twenty pages', n % 3 !== 0)] };
  }
  store['2025-06-16'] = { tasks: [task('Morning run', true), task('Call the bank about the card', true)] };
  store.recurring = [{ id: 'r_1', text: 'Stretch', type: 'daily', created: '2025-06-17' }];
  store['2025-06-17'] = { tasks: [task('Morning run', true), task('Buy bread & <cheese>', false)] };
  store['2025-06-18'] = {
    tasks: [
      task('Morning run', true),
      task('Write the long weekly letter home, with the news from the garden and the street', false),
      task('Water the plants', false),
    ],
  };
  store['2025-06-21'] = { tasks: [task('Plan the trip', true), task('Pack', true)] };
  store['2025-07-02'] = { tasks: [task('Dentist', false), task('Pay rent', true)] };
  return store;
}

for (const theme of ['light', 'dark']) {
  test(`gallery: the ${theme} week, month and year views at ${WIDTHS.join(', ')} px`, async (t) => {
    const app = await qiv.open(t, {
      now: `${TODAY}T10:00`,
      storage: { [THEME_KEY]: theme, [STORE_KEY]: galleryStore() },
      viewport: { width: WIDTHS[0], height: 800 },
    });
    const written = [];
    for (const view of ['week', 'month', 'year']) {
      for (const width of WIDTHS) {
        await app.page.setViewportSize({ width, height: 800 });
        // The year grid counts its columns when drawn, so each width draws the view anew.
        await app.page.click(`.view-tab[data-view="${view}"]`);
        await app.page.waitForSelector(`#view-${view}:not([hidden])`);
        const file = galleryFile(`${view}-${theme}-${width}`, qiv.engine);
        await app.page.screenshot({ path: file, animations: 'disabled' });
        written.push(file);
      }
    }
    assertPngFiles(written);
  });
}
