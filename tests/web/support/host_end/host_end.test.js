'use strict';
// A test host that ends while a page-test file runs fails that file at once, naming how the host
// ended and the last of what it wrote; the host's end at the file's own close fails nothing.
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test } = require('node:test');

const FILE = path.join(__dirname, 'host_end_file.js');
const HOST = path.join(__dirname, 'fake_host.js');
// The file's test waits ten minutes: a file that the host's end does not stop runs into this.
const GUARD_MS = 120000;

function runFile(signal) {
  // Run as CTest runs a page-test file, not as a subtest of this one.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'qiv-host-end-'));
  const env = { ...process.env, QIV_TEST_HOST: HOST, QIV_HOST_END: signal, QIV_STAND_IN_PID_FILE: path.join(folder, 'pid') };
  delete env.NODE_TEST_CONTEXT;
  return new Promise((resolve, reject) => {
    const child = spawn(process.execPath, ['--test', '--test-reporter=spec', FILE], {
      env,
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => { output += chunk; });
    child.stderr.on('data', (chunk) => { output += chunk; });
    const guard = setTimeout(() => child.kill('SIGKILL'), GUARD_MS);
    child.once('error', reject);
    child.once('close', (code, killed) => {
      clearTimeout(guard);
      fs.rmSync(folder, { recursive: true, force: true });
      resolve({ code, killed, output });
    });
  });
}

const cases = [
  ['killed by a signal', 'SIGTERM', 1,
    /test host \(pid \d+\) was killed by SIGTERM while the tests ran; the last it wrote:\nlistening 9\nstand-in host waiting\n/],
  ['that exits with a code of its own', 'SIGUSR1', 1,
    /test host \(pid \d+\) exited with code 3 while the tests ran; the last it wrote:\nlistening 9\nstand-in host waiting\nstand-in host asked to end\n/],
  ['that ends as the file closes its server', '', 0, null],
];

for (const [name, signal, code, message] of cases) {
  test(`a host ${name}`, async () => {
    const run = await runFile(signal);
    assert.equal(run.killed, null, `the file did not end within ${GUARD_MS} ms:\n${run.output}`);
    assert.equal(run.code, code, run.output);
    if (message) assert.match(run.output, message);
    else assert.doesNotMatch(run.output, /test host \(pid/);
  });
}
