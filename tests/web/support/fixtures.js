'use strict';
// Stored data for qiv.open() and app.restart(): today's list (the default clock's Wednesday
// 8 January 2025) and, when given, the recurring rules; and a page opened in one of the views.
const { STORE_KEY } = require('./page');

const TODAY = '2025-01-08';

function storedToday(tasks, recurring) {
  const store = { [TODAY]: { tasks } };
  if (recurring) store.recurring = recurring;
  return { storage: { [STORE_KEY]: store } };
}

function task(id, text, completed = false, recurringId) {
  return recurringId ? { id, text, completed, recurringId } : { id, text, completed };
}

// Opens the page on `store`, moves to the day `viewed` (when given), then to the tab of `view`.
async function openView(qiv, t, view, { store = {}, viewed, ...options } = {}) {
  const app = await qiv.open(t, { storage: { [STORE_KEY]: store }, ...options });
  if (viewed) await app.evaluate((key) => navigateToDay(key), viewed);
  await app.page.click(`.view-tab[data-view="${view}"]`);
  return app;
}

// A calendar day of any year as UTC midnight: Date.UTC, like the Date constructor, would read the
// years 0 to 99 as 1900 to 1999.
function utcDay(year, month, day) {
  const date = new Date(0);
  date.setUTCFullYear(year, month - 1, day);
  return date;
}

module.exports = { storedToday, task, openView, utcDay, TODAY };
