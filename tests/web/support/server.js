'use strict';
// Serves the page to the browser as the shell does: the packed files of this build, answered by
// the shell's own file host (tests/web/host, a loopback HTTP server) under the real policy header.
//
// In front of it stands a small loopback server that both engines reach for every request
// (Chromium by its host-resolver rules, WebKitGTK through its proxy setting). It passes the page's
// own requests through untouched but for one same-origin <script> put first in the page's head:
// the test script (test_script.js) with this test's clock, so that both engines fix the clock and
// catch alerts and errors the same way. Every other host is refused at once, the font services
// among them, so nothing waits on the outside world.

const { spawn } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const readline = require('node:readline');
const { testScript } = require('./test_script');

const HOST_NAME = 'qiv.localhost';
const ORIGIN = `http://${HOST_NAME}`;
const TEST_SCRIPT_PATH = '/__qiv__/test-script.js';
const SEED_PATH = '/__qiv__/seed';

// CTest names the server binary; run by hand, the tests look in the default build folder.
function hostBinary() {
  const binary = process.env.QIV_TEST_HOST
    || path.resolve(__dirname, '..', '..', '..', 'build', 'tests', 'web', 'host', 'qiv_test_host');
  if (!fs.existsSync(binary)) {
    throw new Error(`no test host at ${binary}: build the project (target qiv_test_host) or set QIV_TEST_HOST`);
  }
  return binary;
}

// The last of what the host wrote, on stdout and stderr, for the message of a host that ended.
const HOST_OUTPUT_TAIL = 4000;

// Resolves once the host prints the port it listens on.
function waitForPort(child, output) {
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const fail = (why) => { lines.close(); reject(new Error(`test host did not start: ${why}${output.text() ? `; it wrote:\n${output.text()}` : ''}`)); };
    child.once('error', (error) => fail(error.message));
    child.once('exit', (code, signal) => fail(`exited with ${signal || code}`));
    lines.on('line', (line) => output.add(`${line}\n`));
    lines.once('line', (line) => {
      const match = /^listening (\d+)$/.exec(line);
      if (!match) return fail(`unexpected output "${line}"`);
      child.removeAllListeners('exit');
      child.removeAllListeners('error');
      return resolve(Number(match[1]));
    });
  });
}

function refuse(res, why) {
  res.writeHead(403, { 'Content-Type': 'text/plain', Connection: 'close' });
  res.end(`${why}\n`);
}

// The request's host and path, whether it came as a proxy request (absolute URL) or a plain one.
function target(req) {
  if (/^https?:\/\//.test(req.url)) {
    const url = new URL(req.url);
    return { host: url.host, path: url.pathname + url.search };
  }
  return { host: req.headers.host || '', path: req.url };
}

// Puts the test script first in the head of an HTML answer.
function withTestScript(html) {
  const tag = `<script src="${TEST_SCRIPT_PATH}"></script>`;
  const head = /<head[^>]*>/i.exec(html);
  return head ? html.slice(0, head.index + head[0].length) + tag + html.slice(head.index + head[0].length) : tag + html;
}

// Only a page being opened gets the test script; the page's own fetches see the file as served.
function isNavigation(req) {
  const dest = req.headers['sec-fetch-dest'];
  if (dest) return dest === 'document';
  return String(req.headers.accept || '').startsWith('text/html');
}

function passThrough(req, res, hostPort, pagePath) {
  const headers = { ...req.headers, host: HOST_NAME };
  delete headers['proxy-connection'];
  const upstream = http.request({ host: '127.0.0.1', port: hostPort, method: req.method, path: pagePath, headers }, (answer) => {
    const type = String(answer.headers['content-type'] || '');
    if (!type.startsWith('text/html') || !isNavigation(req)) {
      res.writeHead(answer.statusCode, answer.headers);
      answer.pipe(res);
      return;
    }
    const chunks = [];
    answer.on('data', (chunk) => chunks.push(chunk));
    answer.on('end', () => {
      const body = Buffer.from(withTestScript(Buffer.concat(chunks).toString('utf8')), 'utf8');
      res.writeHead(answer.statusCode, { ...answer.headers, 'content-length': body.length });
      res.end(body);
    });
  });
  upstream.on('error', (error) => refuse(res, `test host: ${error.message}`));
  req.pipe(upstream);
}

// Resolves to { origin, seedUrl, addFront(), close }. Each browser session gets its own front
// server from addFront(), with its own settings for the test script: { hostResolverRules, proxy,
// setPageSettings(settings), pageSettings(), close }. Chromium reaches the origin through
// `hostResolverRules` (--host-resolver-rules), WebKitGTK through `proxy` (host:port of an HTTP
// proxy); both keep every other host offline.
//
// A host that ends while the tests run fails the whole file at once: every page would only show
// the front's "connect ECONNREFUSED" until each test's waits ran out. `onHostEnd` is called first
// (the browsers are closed there), then the file ends with the host's exit code or signal and the
// tail of what it wrote.
async function startServer({ onHostEnd = async () => {} } = {}) {
  const child = spawn(hostBinary(), [], { stdio: ['ignore', 'pipe', 'pipe'] });
  let written = '';
  const output = {
    add(text) { written = (written + text).slice(-HOST_OUTPUT_TAIL); },
    text: () => written.trim(),
  };
  child.stderr.on('data', (chunk) => {
    process.stderr.write(chunk);
    output.add(chunk.toString('utf8'));
  });
  const hostPort = await waitForPort(child, output);
  let closing = false;
  child.once('exit', (code, signal) => {
    if (closing) return;
    const how = signal ? `was killed by ${signal}` : `exited with code ${code}`;
    process.exitCode = 1;
    process.stderr.write(`test host (pid ${child.pid}) ${how} while the tests ran; the last it wrote:\n${output.text()}\n`);
    Promise.resolve().then(onHostEnd).catch(() => {}).finally(() => process.exit(1));
  });
  const fronts = new Set();

  async function addFront() {
    let settings = {};
    const front = http.createServer((req, res) => {
      const { host, path: pagePath } = target(req);
      if (host !== HOST_NAME) return refuse(res, `offline: ${host}`);
      if (pagePath.startsWith(TEST_SCRIPT_PATH)) {
        res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-store' });
        return res.end(testScript(settings));
      }
      if (pagePath === SEED_PATH) {
        res.writeHead(200, { 'Content-Type': 'text/html', 'Cache-Control': 'no-store' });
        return res.end('<!DOCTYPE html><title>seed</title>');
      }
      return passThrough(req, res, hostPort, pagePath);
    });
    // HTTPS through the proxy (the font services, anything else): refused before any byte is sent.
    front.on('connect', (req, socket) => {
      socket.on('error', () => {});
      socket.end('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    });
    front.on('clientError', (error, socket) => socket.destroy());
    await new Promise((resolve) => front.listen(0, '127.0.0.1', resolve));
    const port = front.address().port;
    const close = async () => {
      fronts.delete(close);
      front.closeAllConnections();
      await new Promise((resolve) => front.close(resolve));
    };
    fronts.add(close);
    return {
      hostResolverRules: `MAP ${HOST_NAME} 127.0.0.1:${port}, MAP * ~NOTFOUND`,
      proxy: `127.0.0.1:${port}`,
      // What the test script of the next page loads carries (see test_script.js).
      setPageSettings(next) { settings = { ...next }; },
      pageSettings: () => ({ ...settings }),
      close,
    };
  }

  return {
    origin: ORIGIN,
    seedUrl: `${ORIGIN}${SEED_PATH}`,
    addFront,
    close: async () => {
      closing = true;
      await Promise.all([...fronts].map((close) => close()));
      await new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once('exit', () => resolve());
        return child.kill('SIGTERM');
      });
    },
  };
}

module.exports = { startServer };
