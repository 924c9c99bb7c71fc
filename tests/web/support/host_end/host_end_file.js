'use strict';
// A page-test file whose host ends while its only test waits far longer than any guard
// (QIV_HOST_END: the signal sent to the host, or none to close the server as a file does; the
// host's pid is in the file QIV_STAND_IN_PID_FILE).
const fs = require('node:fs');
const { test } = require('node:test');
const { startServer } = require('../server');

test('waits while the host ends', async () => {
  const server = await startServer();
  const signal = process.env.QIV_HOST_END;
  if (!signal) {
    await server.close();
    return;
  }
  process.kill(Number(fs.readFileSync(process.env.QIV_STAND_IN_PID_FILE, 'utf8')), signal);
  await new Promise((resolve) => { setTimeout(resolve, 600000); });
});
