#!/usr/bin/env node
'use strict';
// examples/node/server.js with sharp in place of Pixavon Imaging: the same
// request (brighten, fit into 800 x 600, caption, PNG), the same answers
// (200 with the PNG, 422 with the reason), for bench/node/load.js. sharp
// comes from SHARP_DIR, installed outside the repository by bench/node/run.
const http = require('node:http');
const path = require('node:path');
const sharp = require(path.join(process.env.SHARP_DIR, 'node_modules', 'sharp'));

const caption = { text: { text: '<span foreground="white"><b>Pixavon Imaging</b></span>', font: 'DejaVu Sans 24', dpi: 72, rgba: true } };

const server = http.createServer((req, res) => {
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', async () => {
    try {
      const png = await sharp(Buffer.concat(chunks), { limitInputPixels: 268402689 })
        .linear(1, 51)
        .resize(800, 600, { fit: 'inside', withoutEnlargement: true })
        .composite([{ input: caption, left: 10, top: 10 }])
        .png()
        .toBuffer();
      res.writeHead(200, { 'Content-Type': 'image/png', 'Content-Length': png.length });
      res.end(png);
    } catch (e) {
      res.writeHead(422, { 'Content-Type': 'text/plain; charset=utf-8' });
      res.end(`${e.message}\n`);
    }
  });
});
const i = process.argv.indexOf('--port');
server.listen(i > 0 ? Number(process.argv[i + 1]) : 8081, '127.0.0.1', () => {
  console.log(`listening on http://127.0.0.1:${server.address().port}/`);
});
