#!/usr/bin/env node
'use strict';
// The typical request as a web service, with node:http only.
//
//   node examples/node/server.js [--port 8080] [--host 127.0.0.1]
//   curl --data-binary @photo.jpg http://127.0.0.1:8080/ -o result.png
//
// POST an image: it is brightened by 20, fitted into 800 x 600, captioned at
// (10, 10) and sent back as PNG (200). An image that cannot be used answers
// 422 with the reason as text. Every request has an object of its own, every
// call runs on libuv's thread pool (the event loop never waits for pixels),
// and the process runs under the `strict` policy for untrusted input
// (decoding in a sandboxed helper, JPEG/PNG/GIF/BMP only, bounded sizes).
const http = require('node:http');

let pixavon;
try {
  pixavon = require('pixavon');
} catch {
  pixavon = require('../../bindings/node'); // run from the repository
}
const { Imaging, PixavonError, setOption } = pixavon;

// SERVER_POLICY names another preset or policy file (bench/node compares the two).
setOption('policy', process.env.SERVER_POLICY || 'strict');

const MAX_BODY = 50 * 1024 * 1024;

async function typicalRequest(body) {
  const img = new Imaging({ raiseErrors: true });
  try {
    await img.LoadFromStreamAsync(body);
    await img.AdjustBrightnessAsync(20);
    await img.ResizeAsync(800, 600, 'Fit');
    await img.SetFontAsync('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true);
    await img.DrawTextNormalAsync('Pixavon Imaging', 10, 10);
    return await img.SaveToStreamAsync('PNG');
  } finally {
    img.close();
  }
}

function answer(res, status, type, body) {
  res.writeHead(status, { 'Content-Type': type, 'Content-Length': Buffer.byteLength(body) });
  res.end(body);
}

const server = http.createServer((req, res) => {
  if (req.method !== 'POST') {
    answer(res, 405, 'text/plain; charset=utf-8', 'POST an image\n');
    return;
  }
  const chunks = [];
  let size = 0;
  let tooLarge = false;
  req.on('data', (chunk) => {
    size += chunk.length;
    if (size > MAX_BODY) tooLarge = true;
    else chunks.push(chunk);
  });
  req.on('error', () => res.destroy());
  req.on('end', async () => {
    if (tooLarge) {
      answer(res, 413, 'text/plain; charset=utf-8', `more than ${MAX_BODY} bytes\n`);
      return;
    }
    try {
      const png = await typicalRequest(Buffer.concat(chunks, size));
      answer(res, 200, 'image/png', png);
    } catch (e) {
      if (e instanceof PixavonError) answer(res, 422, 'text/plain; charset=utf-8', `${e.reason}\n`);
      else answer(res, 500, 'text/plain; charset=utf-8', `${e.message}\n`);
    }
  });
});

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

server.listen(Number(option('port', process.env.PORT || 8080)), option('host', '127.0.0.1'), () => {
  const { address, port } = server.address();
  console.log(`listening on http://${address}:${port}/`);
});

for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => server.close(() => process.exit(0)));
