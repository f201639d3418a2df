#!/usr/bin/env node
'use strict';
// The typical request (load a JPEG from bytes, brighten by 20, fit into
// 800 x 600, caption at (10, 10), PNG bytes out) in one Node.js process:
// warm-up, then a fixed number of iterations, `concurrency` at a time.
//
//   node bench/node/typical.js --lib ours|sharp --mode sync|async \
//        [--concurrency 1] [--iterations 100] [--warmup 5] [--draft] INPUT.jpg
//
// Prints one line of JSON: mean ms per request, requests per second, peak
// resident memory. Threads are set from outside (PIXAVON_THREADS,
// UV_THREADPOOL_SIZE, and SHARP_CONCURRENCY for sharp's libvips threads);
// sharp is loaded from SHARP_DIR (installed outside the repository by
// bench/node/run), never from the project.
const fs = require('node:fs');
const path = require('node:path');
const { performance } = require('node:perf_hooks');

function arg(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const lib = arg('lib', 'ours');
const mode = arg('mode', 'async');
const concurrency = Number(arg('concurrency', 1));
const iterations = Number(arg('iterations', 100));
const warmup = Number(arg('warmup', 5));
// --draft: ours asks for a reduced JPEG decode (img.draft(800, 600)), as
// sharp's shrink-on-load does by itself.
const draft = process.argv.includes('--draft');
const input = fs.readFileSync(process.argv[process.argv.length - 1]);

let request;
if (lib === 'ours') {
  const { Imaging } = require(path.join(__dirname, '..', '..', 'bindings', 'node'));
  if (mode === 'sync') {
    request = async (bytes) => {
      const img = new Imaging({ raiseErrors: true });
      if (draft) img.draft(800, 600);
      img.LoadFromStream(bytes);
      img.AdjustBrightness(20);
      img.Resize(800, 600, 'Fit');
      img.SetFont('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true);
      img.DrawTextNormal('Pixavon Imaging', 10, 10);
      const png = img.SaveToStream('PNG');
      img.close();
      return png;
    };
  } else {
    request = async (bytes) => {
      const img = new Imaging({ raiseErrors: true });
      try {
        if (draft) img.draft(800, 600);
        await img.LoadFromStreamAsync(bytes);
        await img.AdjustBrightnessAsync(20);
        await img.ResizeAsync(800, 600, 'Fit');
        await img.SetFontAsync('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true);
        await img.DrawTextNormalAsync('Pixavon Imaging', 10, 10);
        return await img.SaveToStreamAsync('PNG');
      } finally {
        img.close();
      }
    };
  }
} else {
  const sharp = require(path.join(process.env.SHARP_DIR, 'node_modules', 'sharp'));
  if (process.env.SHARP_CONCURRENCY) sharp.concurrency(Number(process.env.SHARP_CONCURRENCY));
  sharp.cache(false);
  const caption = {
    text: { text: '<span foreground="white"><b>Pixavon Imaging</b></span>', font: 'DejaVu Sans 24', dpi: 72, rgba: true },
  };
  request = (bytes) =>
    sharp(bytes)
      .linear(1, 51)
      .resize(800, 600, { fit: 'inside', withoutEnlargement: true })
      .composite([{ input: caption, left: 10, top: 10 }])
      .png()
      .toBuffer();
}

async function run(count) {
  let next = 0;
  let bytes = 0;
  async function worker() {
    while (next < count) {
      next++;
      const png = await request(input);
      bytes += png.length;
    }
  }
  await Promise.all(Array.from({ length: Math.max(1, concurrency) }, worker));
  return bytes;
}

(async () => {
  await run(warmup);
  const start = performance.now();
  const cpu = process.cpuUsage();
  const bytes = await run(iterations);
  const seconds = (performance.now() - start) / 1000;
  const used = process.cpuUsage(cpu);
  console.log(JSON.stringify({
    lib, mode, concurrency, iterations, draft,
    msPerRequest: +((seconds * 1000) / iterations).toFixed(2),
    requestsPerSecond: +(iterations / seconds).toFixed(2),
    cpuMsPerRequest: +((used.user + used.system) / 1000 / iterations).toFixed(2),
    peakRssMiB: +(process.resourceUsage().maxRSS / 1024).toFixed(1),
    pngBytes: Math.round(bytes / iterations),
  }));
})();
