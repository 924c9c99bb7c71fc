'use strict';
// Where the galleries put their screenshots for a person to look at: $QIV_ARTIFACTS/gallery, else
// the build folder's artifacts/gallery; each engine's beside the other's (name-chromium.png,
// name-webkit.png).
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const GALLERY = process.env.QIV_ARTIFACTS
  ? path.join(process.env.QIV_ARTIFACTS, 'gallery')
  : path.join(process.env.QIV_BUILD_DIR || path.join(__dirname, '..', '..', '..', 'build'), 'artifacts', 'gallery');

const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function galleryFile(name, engine) {
  fs.mkdirSync(GALLERY, { recursive: true });
  return path.join(GALLERY, `${name}-${engine}.png`);
}

function assertPngFiles(files) {
  for (const file of files) assert.deepEqual(fs.readFileSync(file).subarray(0, 8), PNG_SIGNATURE, file);
}

module.exports = { galleryFile, assertPngFiles };
