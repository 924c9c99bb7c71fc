'use strict';
// Serves the page's folder to the browser under the page's security policy.
// Tests see only startServer() and what it returns, so the inside can become another server.

const fs = require('node:fs/promises');
const http = require('node:http');
const path = require('node:path');

const WEB_ROOT = path.resolve(__dirname, '..', '..', '..', 'web');
const ORIGIN = 'http://qiv.localhost';

// The configured policy, plus the script directive that the shell adds when it serves the page.
const CONTENT_SECURITY_POLICY = [
  "default-src 'self'",
  "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com",
  "font-src 'self' https://fonts.gstatic.com",
  "img-src 'self' data:",
  "connect-src 'self' https://git.quillbarrow.com",
  "script-src 'self'",
].join('; ');

const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
};

// The same fallbacks as the shell: the path, then with ".html", then "/index.html", then the page.
function candidates(urlPath) {
  const clean = urlPath.replace(/\/+$/, '');
  return [clean, `${clean}.html`, `${clean}/index.html`, '/index.html'];
}

async function readAsset(urlPath) {
  for (const candidate of candidates(urlPath)) {
    const file = path.resolve(WEB_ROOT, `.${candidate}`);
    if (!file.startsWith(WEB_ROOT + path.sep)) continue;
    try {
      return { file, body: await fs.readFile(file) };
    } catch {
      // try the next fallback
    }
  }
  return null;
}

async function handle(request, response) {
  const { pathname } = new URL(request.url, ORIGIN);
  const asset = await readAsset(decodeURIComponent(pathname));
  if (!asset) {
    response.writeHead(404, { 'Content-Type': 'text/plain' });
    response.end('not found');
    return;
  }
  const ext = path.extname(asset.file);
  const headers = {
    'Content-Type': CONTENT_TYPES[ext] || 'application/octet-stream',
    'Access-Control-Allow-Origin': ORIGIN,
    'Cache-Control': 'no-store',
  };
  if (ext === '.html') headers['Content-Security-Policy'] = CONTENT_SECURITY_POLICY;
  response.writeHead(200, headers);
  response.end(asset.body);
}

// Resolves to { origin, hostResolverRules, close }. The browser reaches `origin` through
// `hostResolverRules` (a Chromium --host-resolver-rules value), which also keeps every other host offline.
async function startServer() {
  const server = http.createServer((request, response) => {
    handle(request, response).catch(() => {
      response.writeHead(500);
      response.end();
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    origin: ORIGIN,
    hostResolverRules: `MAP qiv.localhost 127.0.0.1:${port}, MAP * ~NOTFOUND`,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(() => resolve());
    }),
  };
}

module.exports = { startServer, CONTENT_SECURITY_POLICY };
