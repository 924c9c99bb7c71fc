'use strict';
// Serves the page to the browser as the shell does: the packed files of this build, answered by
// the shell's own file host (tests/web/host, a loopback HTTP server) under the real policy header.
// Tests see only startServer() and what it returns, so the inside can become another server.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');

const ORIGIN = 'http://qiv.localhost';

// CTest names the server binary; run by hand, the tests look in the default build folder.
function hostBinary() {
  const binary = process.env.QIV_TEST_HOST
    || path.resolve(__dirname, '..', '..', '..', 'build', 'tests', 'web', 'host', 'qiv_test_host');
  if (!fs.existsSync(binary)) {
    throw new Error(`no test host at ${binary}: build the project (target qiv_test_host) or set QIV_TEST_HOST`);
  }
  return binary;
}

// Resolves once the host prints the port it listens on.
function waitForPort(child) {
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const fail = (why) => { lines.close(); reject(new Error(`test host did not start: ${why}`)); };
    child.once('error', (error) => fail(error.message));
    child.once('exit', (code, signal) => fail(`exited with ${signal || code}`));
    lines.once('line', (line) => {
      const match = /^listening (\d+)$/.exec(line);
      if (!match) return fail(`unexpected output "${line}"`);
      child.removeAllListeners('exit');
      child.removeAllListeners('error');
      return resolve(Number(match[1]));
    });
  });
}

// Resolves to { origin, hostResolverRules, close }. The browser reaches `origin` through
// `hostResolverRules` (a Chromium --host-resolver-rules value), which also keeps every other host offline.
async function startServer() {
  const child = spawn(hostBinary(), [], { stdio: ['ignore', 'pipe', 'inherit'] });
  const port = await waitForPort(child);
  return {
    origin: ORIGIN,
    hostResolverRules: `MAP qiv.localhost 127.0.0.1:${port}, MAP * ~NOTFOUND`,
    close: () => new Promise((resolve) => {
      if (child.exitCode !== null || child.signalCode !== null) return resolve();
      child.once('exit', () => resolve());
      return child.kill('SIGTERM');
    }),
  };
}

module.exports = { startServer };
