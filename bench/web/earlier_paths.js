'use strict';
// The page's earlier ways of doing what the benchmarks time, put back inside a running page, so
// that each figure is measured beside its baseline in the same run, on the same page and store.

// Run in the page: every write reads every member of the store again, the streak walks back over
// local-time dates, and the import's id check always takes its two passes.
function putBackEarlierPaths() {
  // A name that the page no longer has would take the earlier path beside the present code, and
  // the "earlier" figure would measure the present one.
  const putBack = (name, earlier) => {
    if (typeof window[name] !== 'function') throw new Error(`the page has no function ${name} to put its earlier path in place of`);
    window[name] = earlier;
  };
  putBack('saveMember', () => saveStore());
  putBack('calculateStreak', (dateKey) => {
    let count = 0;
    let cursor = parseDateKey(dateKey);
    for (;;) {
      const tasks = getDateTasks(formatDateKey(cursor));
      if (!tasks || tasks.length === 0 || !tasks.every((t) => t.completed)) return count;
      count += 1;
      cursor = addDays(cursor, -1);
    }
  });
  putBack('risingLargestId', () => null);
}

// An initScript for start-up: once the page's script has run, the earlier start-up's extra work
// runs before the first frame, as it did then: the streak walked over local-time dates and the
// history's first record of the store.
function earlierStartUp() {
  document.addEventListener('DOMContentLoaded', () => {
    let cursor = parseDateKey(currentDateKey);
    for (;;) {
      const tasks = getDateTasks(formatDateKey(cursor));
      if (!tasks || tasks.length === 0 || !tasks.every((t) => t.completed)) break;
      cursor = addDays(cursor, -1);
    }
    takeMembers();
  });
}

module.exports = { putBackEarlierPaths, earlierStartUp };
