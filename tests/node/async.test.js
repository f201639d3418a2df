'use strict';
// The Async forms: the event loop keeps running while pixels are worked on,
// calls on one object run in order, and an object is never freed under a
// running call.
const test = require('node:test');
const assert = require('node:assert/strict');
const { createHash } = require('node:crypto');
const { setImmediate: yieldOnce } = require('node:timers/promises');
const { performance } = require('node:perf_hooks');
const { pixavon } = require('./helpers');

const { Imaging } = pixavon;

// A 4000 x 3000 picture with texture everywhere (so the median has work),
// encoded as JPEG once; each object decodes it on the pool.
function twelveMegapixelJpeg() {
  const width = 4000;
  const height = 3000;
  const data = Buffer.allocUnsafe(width * height * 3);
  for (let y = 0, i = 0; y < height; y++) {
    for (let x = 0; x < width; x++, i += 3) {
      data[i] = (x * 7 + y * 3) & 255;
      data[i + 1] = ((x ^ y) * 5) & 255;
      data[i + 2] = (x * y) & 255;
    }
  }
  const img = Imaging.fromRaw({ data, width, height, channels: 3 });
  img.JPEGQuality = 90;
  const jpeg = img.SaveToStream('JPEG');
  img.close();
  return jpeg;
}

// A digest made in 1 MiB steps, giving the event loop its turn between them,
// so that checking results does not itself hold the loop.
async function digest(buf) {
  const h = createHash('sha256');
  for (let at = 0; at < buf.length; at += 1 << 20) {
    h.update(buf.subarray(at, at + (1 << 20)));
    await yieldOnce();
  }
  return h.digest('hex');
}

// A second process with nothing but a 1 ms timer: how late the machine
// itself makes timers while the calls run (other work on shared cores, the
// calls' own threads). Its worst lag is printed when its stdin closes.
const { spawn } = require('node:child_process');
function controlTimer() {
  const child = spawn(process.execPath, ['-e', `
    const { performance } = require('node:perf_hooks');
    let worst = 0, last = performance.now();
    const t = setInterval(() => { const now = performance.now(); worst = Math.max(worst, now - last - 1); last = now; }, 1);
    process.stdin.on('data', () => {}).on('end', () => { clearInterval(t); process.stdout.write(String(worst)); });
    process.stdout.write('ready\\n');
  `], { stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (d) => { out += d; });
  const ready = new Promise((resolve) => child.stdout.once('data', resolve));
  const stop = () => new Promise((resolve) => {
    child.on('close', () => resolve(Number(out.replace('ready\n', ''))));
    child.stdin.end();
  });
  return { ready, stop };
}

test('a 1 ms timer keeps firing while 20 FilterMedian calls on 12 MP images run', async (t) => {
  const jpeg = twelveMegapixelJpeg();
  const reference = new Imaging({ raiseErrors: true });
  reference.LoadFromStream(jpeg);
  assert.equal(reference.Width * reference.Height, 12e6);
  reference.FilterMedian(3);
  const expected = await digest(reference.toRaw().data);
  reference.close();

  const control = controlTimer();
  await control.ready;

  // The timer: its lag is how late each tick comes.
  let worst = 0;
  let ticks = 0;
  let last = performance.now();
  const timer = setInterval(() => {
    const now = performance.now();
    worst = Math.max(worst, now - last - 1);
    last = now;
    ticks++;
  }, 1);

  // 20 calls, 2 objects at a time (the machine has 2 cores; every call
  // also splits its rows over the library's own pool).
  const CALLS = 20;
  const CONCURRENCY = 2;
  let next = 0;
  const digests = [];
  const started = performance.now();
  async function worker() {
    while (next < CALLS) {
      const n = next++;
      const img = new Imaging({ raiseErrors: true });
      try {
        await img.LoadFromStreamAsync(jpeg);
        assert.equal(await img.FilterMedianAsync(3), true);
        digests[n] = await digest((await img.toRawAsync()).data);
      } finally {
        img.close();
      }
    }
  }
  await Promise.all(Array.from({ length: CONCURRENCY }, worker));
  const elapsed = performance.now() - started;
  clearInterval(timer);
  const machine = await control.stop();

  assert.equal(digests.length, CALLS);
  for (const d of digests) assert.equal(d, expected, 'an asynchronous result differs from the synchronous one');
  // Ticks came throughout (a blocked loop would give a handful), none late by 20 ms.
  assert.ok(ticks > elapsed / 20, `only ${ticks} ticks in ${Math.round(elapsed)} ms`);
  t.diagnostic(`20 calls in ${Math.round(elapsed)} ms, ${ticks} ticks, worst lag ${worst.toFixed(1)} ms ` +
    `(a process with only a timer: ${machine.toFixed(1)} ms)`);
  // When a process that does nothing else is itself 20 ms late, the machine
  // is too busy to tell anything about these calls.
  if (worst >= 20 && machine >= 20) {
    t.skip(`the machine made an idle process's 1 ms timer ${machine.toFixed(1)} ms late: too busy to judge`);
    return;
  }
  assert.ok(worst < 20, `the 1 ms timer was ${worst.toFixed(1)} ms late`);
});

test('calls on one object run in the order they were made', async () => {
  const img = new Imaging();
  // Nothing awaited between the calls: each depends on the one before.
  const results = [
    img.CreateAsync(100, 50),
    img.ResizeAsync(40, 40, 'Fit'),
    img.getAsync('Width'),
    img.getAsync('Height'),
    img.setAsync('JPEGQuality', 77),
    img.getAsync('JPEGQuality'),
    img.RotateRightAsync(),
    img.getAsync('Width'),
    img.toRawAsync().then((r) => [r.width, r.height, r.channels]),
    img.SaveToStreamAsync('PNG').then((b) => b.length > 0),
  ];
  assert.equal(img.pending, results.length);
  // A synchronous call now would wait for the queue: it throws instead.
  assert.throws(() => img.Width, /asynchronous calls in progress/);
  assert.throws(() => img.Resize(10, 10), /asynchronous calls in progress/);
  assert.deepEqual(await Promise.all(results), [true, true, 40, 20, undefined, 77, true, 20, [20, 40, 4], true]);
  await img.whenIdle();
  assert.equal(img.pending, 0);
  assert.equal(img.Width, 20); // idle again: synchronous calls work
  img.close();
});

test('failures reject with the same errors, and lastError follows the last finished call', async () => {
  const img = new Imaging({ raiseErrors: true });
  await assert.rejects(img.ResizeAsync(10, 10), pixavon.NoImageError);
  await assert.rejects(img.ResizeAsync('10', 10), (e) => e instanceof TypeError && /nWidth/.test(e.message));
  await assert.rejects(img.LoadFromStreamAsync(Buffer.alloc(50, 3)), pixavon.PixavonError);
  assert.ok(img.lastError instanceof pixavon.PixavonError);
  assert.equal(await img.CreateAsync(5, 5), true);
  assert.equal(img.lastError, null);
  const plain = new Imaging();
  assert.equal(await plain.ResizeAsync(10, 10), false);
  assert.equal(plain.lastError.code, 'PX_ERR_NO_IMAGE');
});

test('close() during a call: the running call finishes, queued ones reject, nothing is freed early', async () => {
  const img = new Imaging();
  assert.ok(img.Create(2000, 1500, false, 0x808080, 100));
  const running = img.FilterMedianAsync(5);
  const queued = assert.rejects(img.ResizeAsync(10, 10), /closed before this call ran/);
  img.close();
  assert.equal(await running, true);
  await queued;
  await assert.rejects(img.CreateAsync(1, 1), /closed/);

  // An object dropped while its calls run is kept until they finish.
  let done = 0;
  for (let i = 0; i < 4; i++) {
    const o = new Imaging();
    o.Create(1500, 1000, false, 0x404040, 100);
    o.FilterMedianAsync(3).then((ok) => { done += ok ? 1 : 0; });
  }
  if (global.gc) global.gc();
  await new Promise((resolve) => {
    const poll = setInterval(() => {
      if (done === 4) {
        clearInterval(poll);
        resolve();
      }
    }, 5);
  });
});
