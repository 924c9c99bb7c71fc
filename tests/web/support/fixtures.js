'use strict';
// Stored data for qiv.open() and app.restart(): today's list (the default clock's Wednesday
// 8 January 2025) and, when given, the recurring rules.
const { STORE_KEY } = require('./page');

const TODAY = '2025-01-08';

function storedToday(tasks, recurring) {
  const store = { [TODAY]: { tasks } };
  if (recurring) store.recurring = recurring;
  return { storage: { [STORE_KEY]: store } };
}

module.exports = { storedToday, TODAY };
