'use strict';
// Where the tests find the package, the library's build and the runner.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = path.resolve(process.env.PIXAVON_BUILD_DIR || path.join(ROOT, 'build'));
const PACKAGE = path.join(ROOT, 'bindings', 'node');
const RUNNER = process.env.PIXAVON_RUNNER || path.join(BUILD, 'pixavon');
const MAKE_SAMPLE = process.env.PIXAVON_MAKE_SAMPLE || path.join(BUILD, 'pixavon-make-sample');

const pixavon = require(PACKAGE);

function tempDir(t) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixavon-node-'));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return dir;
}

// The demo's 1600 x 1200 sample photo, made by the project's own generator.
let sample;
function samplePath() {
  if (!sample) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pixavon-sample-'));
    process.on('exit', () => fs.rmSync(dir, { recursive: true, force: true }));
    sample = path.join(dir, 'sample.jpg');
    execFileSync(MAKE_SAMPLE, [sample]);
  }
  return sample;
}

// Width and height from a PNG's IHDR.
function pngSize(buf) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (buf.length < 24 || !buf.subarray(0, 8).equals(signature)) return null;
  return [buf.readUInt32BE(16), buf.readUInt32BE(20)];
}

module.exports = { ROOT, BUILD, PACKAGE, RUNNER, MAKE_SAMPLE, pixavon, tempDir, samplePath, pngSize };
