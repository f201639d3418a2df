'use strict';
// examples/node/server.js on 127.0.0.1: 50 requests, 4 at a time, some of
// them broken; every answer is a PNG of the right size or a 422 with the
// reason, and the process is still up afterwards.
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { ROOT, pixavon, pngSize } = require('./helpers');

const { Imaging } = pixavon;

function post(port, body) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method: 'POST', path: '/' }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

// Inputs made here: photos of several sizes and formats, and broken ones.
function inputs() {
  const good = [];
  const sizes = [[1600, 1200], [1000, 400], [300, 200], [640, 960], [801, 601]];
  for (const [w, h] of sizes) {
    for (const format of ['JPEG', 'PNG']) {
      const img = new Imaging();
      img.Create(w, h, false, 0x336699, 100);
      img.DrawEllipseGradient(10, 10, w - 20, h - 20, '#ff8800', '#0088ff');
      const bytes = img.SaveToStream(format);
      img.close();
      const scale = Math.min(1, 800 / w, 600 / h); // Fit: keep the aspect, only shrink
      good.push({ bytes, size: [w, h], scale });
    }
  }
  const jpeg = good[0].bytes;
  // A header claiming 70000 x 70000 pixels (PNG IHDR with a valid CRC is not
  // needed: the size check reads the header before decoding).
  const huge = Buffer.from(good[1].bytes);
  huge.writeUInt32BE(70000, 16);
  huge.writeUInt32BE(70000, 20);
  const broken = [
    Buffer.alloc(0),
    Buffer.from('not an image at all'),
    Buffer.alloc(4096, 0xab),
    jpeg.subarray(0, 200), // a JPEG cut off inside its headers
    huge,
    Buffer.from('GIF89a'),
  ];
  return { good, broken };
}

test('the server example answers 50 requests, 4 at a time, with PNGs or 422s and stays up', async (t) => {
  const server = spawn(process.execPath, [path.join(ROOT, 'examples', 'node', 'server.js'), '--port', '0'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let stderr = '';
  server.stderr.on('data', (d) => { stderr += d; });
  t.after(() => server.kill());
  const port = await new Promise((resolve, reject) => {
    server.stdout.on('data', (d) => {
      const m = /listening on http:\/\/127\.0\.0\.1:(\d+)\//.exec(String(d));
      if (m) resolve(Number(m[1]));
    });
    server.on('exit', (code) => reject(new Error(`server exited with ${code}: ${stderr}`)));
  });

  const { good, broken } = inputs();
  const requests = [];
  for (let i = 0; i < 50; i++) {
    if (i % 5 === 3) requests.push({ bytes: broken[i % broken.length], broken: true });
    else requests.push(good[i % good.length]);
  }
  let next = 0;
  const answers = [];
  async function client() {
    while (next < requests.length) {
      const n = next++;
      answers[n] = await post(port, requests[n].bytes);
    }
  }
  await Promise.all([client(), client(), client(), client()]);

  let ok = 0;
  let refused = 0;
  requests.forEach((r, i) => {
    const a = answers[i];
    if (r.broken) {
      assert.equal(a.status, 422, `request ${i}: ${a.status} ${a.body.subarray(0, 200)}`);
      assert.match(a.type, /^text\/plain/);
      assert.match(String(a.body), /^LoadFromStream: .+/, `request ${i}: the reason names the member and the cause`);
      refused++;
    } else {
      assert.equal(a.status, 200, `request ${i}: ${a.body.subarray(0, 200)}`);
      assert.equal(a.type, 'image/png');
      const expected = r.size.map((v) => Math.round(v * r.scale));
      const got = pngSize(a.body);
      assert.ok(got, `request ${i}: not a PNG`);
      for (let k = 0; k < 2; k++) assert.ok(Math.abs(got[k] - expected[k]) <= 1, `request ${i}: ${got} for ${expected}`);
      ok++;
    }
  });
  assert.equal(ok + refused, 50);
  assert.ok(refused >= 10);

  // Still up, and still answering.
  assert.equal(server.exitCode, null);
  const again = await post(port, good[0].bytes);
  assert.equal(again.status, 200);
  assert.deepEqual(pngSize(again.body), [800, 600]);
});
