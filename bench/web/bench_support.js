'use strict';
// What the page benchmarks share: the large store and the median.

const { largeStore, YEARS } = require('../ten_year_store.js');

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

module.exports = { largeStore, median, YEARS };
