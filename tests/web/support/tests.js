'use strict';
// node:test's `test` for the page tests, with the tests of a file run side by side: each test
// holds a browser session of its own (see engines.js), so a file takes about as long as its
// longest tests together on the sessions, not the sum of them all.
//
//   const { test } = require('./support/tests');   // in place of require('node:test')
//
// QIV_TEST_CONCURRENCY is how many tests of the file run at once (CTest sets it beside the
// processors it counts for the file; by hand the default is 2).

const nodeTest = require('node:test');
const path = require('node:path');

function concurrency() {
  const value = Number(process.env.QIV_TEST_CONCURRENCY || 2);
  if (!Number.isInteger(value) || value < 1) throw new Error(`QIV_TEST_CONCURRENCY must be a whole number above 0, not "${process.env.QIV_TEST_CONCURRENCY}"`);
  return value;
}

// The file's tests are gathered while it loads and then run in one suite, which is what lets
// them run at once; the file's own before and after hooks still run around all of them.
const gathered = [];
let built = false;

function test(...args) {
  if (built) throw new Error('a page test must be declared while its file loads');
  if (gathered.length === 0) {
    setImmediate(() => {
      built = true;
      const name = path.basename(process.argv[1] || 'page tests', '.test.js');
      nodeTest.describe(name, { concurrency: concurrency() }, () => {
        for (const each of gathered) nodeTest.test(...each);
      });
    });
  }
  gathered.push(args);
}

module.exports = { test };
