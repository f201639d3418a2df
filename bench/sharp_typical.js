// The typical request through sharp, for scripts/bench-peers: brightness
// x 1.2, fit into 800 x 600, written as PNG or JPEG (quality 90, 4:2:0).
// sharp is not a dependency of the project: SHARP_DIR names a folder where it
// was installed from npm (with its own prebuilt libvips).
//
//   node sharp_typical.js one IN OUT [RUNS]   time RUNS requests inside this
//                                            process (start-up not counted);
//                                            prints the median in ms
//   node sharp_typical.js batch OUTDIR EXT IN...
//                                            every input once, at sharp's
//                                            default concurrency
// THREADS=1 in the environment limits libvips to one thread.
'use strict';
const path = require('path');
const sharp = require(path.join(process.env.SHARP_DIR || '.', 'node_modules', 'sharp'));
if (process.env.THREADS === '1') sharp.concurrency(1);

function request(input, output) {
  let s = sharp(input).modulate({ brightness: 1.2 }).resize(800, 600, { fit: 'inside' });
  s = output.endsWith('.png') ? s.png() : s.jpeg({ quality: 90, chromaSubsampling: '4:2:0' });
  return s.toFile(output);
}

async function main() {
  const [mode, ...args] = process.argv.slice(2);
  if (mode === 'one') {
    const [input, output, runs = '1'] = args;
    const times = [];
    for (let i = 0; i < Number(runs); ++i) {
      const t = process.hrtime.bigint();
      await request(input, output);
      times.push(Number(process.hrtime.bigint() - t) / 1e6);
    }
    times.sort((a, b) => a - b);
    console.log(times[Math.floor(times.length / 2)].toFixed(1));
  } else if (mode === 'batch') {
    const [outDir, ext, ...inputs] = args;
    // As a sharp user would: every request started at once, libvips's thread
    // pool and libuv's (UV_THREADPOOL_SIZE, default 4) deciding how many run.
    await Promise.all(inputs.map((f) => request(f, path.join(outDir, path.basename(f).replace(/\.[^.]*$/, ext)))));
  } else {
    console.error('usage: node sharp_typical.js one IN OUT [RUNS] | batch OUTDIR EXT IN...');
    process.exit(2);
  }
}
main().catch((e) => {
  console.error(e);
  process.exit(1);
});
