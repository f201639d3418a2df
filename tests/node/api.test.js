'use strict';
// The package's surface: members from the index, arguments, results,
// failures, pixels, and the typical request against the runner.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ROOT, BUILD, PACKAGE, RUNNER, pixavon, tempDir, samplePath, pngSize } = require('./helpers');

const { Imaging, PixavonError } = pixavon;

test('every row of the index is a method with an Async form, or an accessor', () => {
  const rows = pixavon.members();
  assert.ok(rows.length > 390);
  const proto = Imaging.prototype;
  for (const m of rows) {
    const d = Object.getOwnPropertyDescriptor(proto, m.name);
    assert.ok(d, m.name);
    if (m.kind === 'method') {
      assert.equal(typeof d.value, 'function', m.name);
      assert.equal(typeof proto[`${m.name}Async`], 'function', `${m.name}Async`);
    } else {
      assert.equal(typeof d.get, 'function', m.name);
      assert.equal(typeof d.set, m.kind === 'get/put' ? 'function' : 'undefined', m.name);
    }
  }
  // No Async name shadows a member of the index.
  const names = new Set(rows.map((m) => m.name));
  for (const m of rows) assert.ok(!names.has(`${m.name}Async`), m.name);
  assert.equal(pixavon.member('resize').name, 'Resize');
  assert.deepEqual(
    pixavon.member('Resize').params.map((p) => [p.name, p.required]),
    [['nWidth', true], ['nHeight', true], ['nResize', false], ['nResample', false]],
  );
  assert.deepEqual(pixavon.member('Resize').params[2].words, [['Exact', 0], ['Fit', 1], ['Zoom', 2]]);
});

test('the typical request equals the runner byte for byte, sync and async', async (t) => {
  const dir = tempDir(t);
  const sample = samplePath();
  const script = path.join(dir, 'typical.pxs');
  fs.writeFileSync(
    script,
    [
      `LoadFromFile "${sample}"`,
      'AdjustBrightness 20',
      'Resize 800, 600, "Fit"',
      'SetFont "DejaVu Sans", 24, "#FFFFFF", , True, , , , True',
      'DrawTextNormal "Pixavon Imaging", 10, 10',
      `SaveToFile "${path.join(dir, 'runner.png')}"`,
      '',
    ].join('\n'),
  );
  execFileSync(RUNNER, ['--strict', script]);
  const expected = fs.readFileSync(path.join(dir, 'runner.png'));

  const img = new Imaging({ raiseErrors: true });
  assert.equal(img.LoadFromFile(sample), true);
  assert.equal(img.AdjustBrightness(20), true);
  assert.equal(img.Resize(800, 600, 'Fit'), true);
  assert.equal(img.SetFont('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true), true);
  assert.equal(img.DrawTextNormal('Pixavon Imaging', 10, 10), true);
  assert.equal(img.SaveToFile(path.join(dir, 'node.png')), true);
  assert.ok(fs.readFileSync(path.join(dir, 'node.png')).equals(expected), 'SaveToFile differs from the runner');

  const a = new Imaging({ raiseErrors: true });
  await a.LoadFromStreamAsync(fs.readFileSync(sample));
  await a.AdjustBrightnessAsync(20);
  await a.ResizeAsync(800, 600, 'fit');
  await a.SetFontAsync('DejaVu Sans', 24, '#FFFFFF', undefined, 'True', undefined, undefined, undefined, 1);
  await a.DrawTextNormalAsync('Pixavon Imaging', 10, 10);
  const png = await a.SaveToStreamAsync('PNG');
  assert.ok(Buffer.isBuffer(png));
  assert.ok(png.equals(expected), 'SaveToStreamAsync differs from the runner');
  assert.equal(a.StreamLength, png.length);
  a.close();
});

test('optional arguments left out, undefined, or given as their default are the same', () => {
  const outputs = [[], [undefined], [undefined, undefined], ['Exact'], [0], ['EXACT', 'bicubic']].map((rest) => {
    const img = new Imaging();
    assert.ok(img.Create(30, 20, false, 0x3366cc, 100));
    assert.ok(img.DrawEllipseFilled(2, 2, 20, 12, '#ff8800'));
    assert.equal(img.Resize(17, 9, ...rest), true);
    return img.toRaw().data;
  });
  for (const o of outputs.slice(1)) assert.ok(o.equals(outputs[0]));
});

test('wrong argument types and counts are TypeErrors naming the parameter', () => {
  const img = new Imaging();
  assert.ok(img.Create(8, 8));
  const cases = [
    [() => img.Resize('800', 600), /Resize: nWidth must be a number, not string/],
    [() => img.Resize(800), /Resize: nHeight is required/],
    [() => img.Resize(800, null), /Resize: nHeight is required/],
    [() => img.Resize(1, 2, 'Fit', 'Bicubic', 5), /Resize takes at most 4 arguments/],
    [() => img.Resize(1, 2, {}), /Resize: nResize must be a keyword string or its number, not object/],
    [() => img.LoadFromFile(42), /LoadFromFile: strFile must be a string, not number/],
    [() => img.LoadFromStream('bytes'), /LoadFromStream: pStream must be a Buffer, Uint8Array or ArrayBuffer/],
    [() => img.ColorOverlay([1, 2, 3]), /ColorOverlay: nColor must be a colour number or an HTML colour string, not array/],
    [() => img.AdjustBrightness(NaN), /AdjustBrightness: nPercentage must be a finite number, not NaN/],
    [() => { img.JPEGQuality = 'high'; }, /JPEGQuality: \w+ must be a number, not string/],
  ];
  for (const [call, message] of cases) assert.throws(call, (e) => e instanceof TypeError && message.test(e.message));
  assert.throws(() => new Imaging({ raiseErrors: 'yes' }), TypeError);
  assert.throws(() => { img.Width = 3; }, TypeError); // read-only
  assert.equal(img.Width, 8); // nothing above reached the image
});

test('bytes in every form, results as Buffer, numbers and strings', () => {
  const src = new Imaging();
  assert.ok(src.Create(40, 30, false, 0x00ff00, 100));
  const png = src.SaveToStream('PNG');
  assert.ok(Buffer.isBuffer(png) && pngSize(png).join('x') === '40x30');
  // A view into a larger buffer: only the view's bytes are read.
  const padded = Buffer.concat([Buffer.from('junk'), png, Buffer.from('more junk')]);
  const view = padded.subarray(4, 4 + png.length);
  const ab = png.buffer.slice(png.byteOffset, png.byteOffset + png.length);
  for (const bytes of [png, new Uint8Array(png), view, ab, new DataView(ab)]) {
    const img = new Imaging();
    assert.equal(img.LoadFromStream(bytes), true);
    assert.equal(img.Width, 40);
    assert.equal(img.GetPixelColor(3, 3), 0x00ff00);
  }
  const img = new Imaging();
  assert.equal(img.LoadFromStream(Buffer.alloc(0)), false);
  assert.equal(img.LoadFromStream(Buffer.from([0x89])), false); // one byte is refused
  assert.equal(img.SaveToStream('PNG').length, 0); // no image: an empty Buffer
  assert.equal(img.StreamLength, 0);
  assert.equal(img.GetColorFromRGB(300, 0, 0), 0x0000ff);
  assert.equal(img.GetColorFromHTML('#ff8800'), 0x0088ff);
  assert.equal(typeof src.FormatAsString, 'string');
  assert.equal(typeof src.MegaPixels, 'number');
  assert.equal(src.Reset(), undefined);
});

test('lastError, and raiseErrors with a PixavonError subclass per failure', (t) => {
  const plain = new Imaging();
  assert.equal(plain.LoadFromFile('/nonexistent/missing.jpg'), false);
  const err = plain.lastError;
  assert.ok(err instanceof pixavon.IoError && err instanceof PixavonError);
  assert.equal(err.code, 'PX_ERR_IO');
  assert.equal(err.member, 'LoadFromFile');
  assert.match(err.reason, /no such file/);
  assert.equal(plain.Resize(10, 10), false); // no image
  assert.equal(plain.lastError.code, 'PX_ERR_NO_IMAGE');
  assert.equal(plain.Resize(10, 10, 'Fitt'), false); // an unknown word is the default here
  assert.ok(plain.Create(4, 3));
  assert.equal(plain.lastError, null);

  const dir = tempDir(t);
  const junk = path.join(dir, 'junk.jpg');
  fs.writeFileSync(junk, Buffer.alloc(100, 7));
  const img = new Imaging({ raiseErrors: true });
  const cases = [
    [() => img.LoadFromFile('/nonexistent/missing.jpg'), pixavon.IoError, 'LoadFromFile'],
    [() => img.Resize(10, 10), pixavon.NoImageError, 'Resize'],
    [() => img.LoadFromStream(Buffer.alloc(64, 1)), PixavonError, 'LoadFromStream'],
    [() => img.LoadFromFile(junk), PixavonError, 'LoadFromFile'],
    [() => img.Resize(-5, 10), pixavon.BadArgumentError, 'Resize'],
    [() => img.Resize(10, 10, 'Fitt'), pixavon.BadArgumentError, 'Resize'],
    [() => img.Create(70000, 10), PixavonError, 'Create'],
  ];
  for (const [call, cls, member] of cases) {
    assert.throws(call, (e) => {
      assert.ok(e instanceof cls, `${member}: ${e.name}: ${e.message}`);
      assert.equal(e.member, member);
      assert.match(e.code, /^PX_ERR_/);
      assert.ok(e.reason.length > 0 && e.message === e.reason);
      return true;
    });
  }
  assert.throws(() => img.Resize(10, 10, 'Fitt'), /nResize does not know the word 'Fitt'; it takes Exact, Fit, Zoom/);
  // Answers that are facts do not throw.
  assert.equal(img.Create(20, 10), true);
  assert.equal(img.GetColorFromRGB(0, 0, 0), 0);
  assert.equal(img.IsTransparent, true);
  assert.equal(img.Resize(10, 5, 'fit', 'Bilinear'), true);
});

test('toRaw and fromRaw: RGB(A) rows from the top, the Python package\'s layout', () => {
  const img = new Imaging();
  assert.ok(img.Create(3, 2, false, 0x000000, 100));
  img.SetPixel(0, 0, 0x0000ff); // red (0x00BBGGRR), top-left
  img.SetPixel(2, 1, 0xff0000); // blue, bottom-right
  const raw = img.toRaw();
  assert.deepEqual([raw.width, raw.height, raw.channels], [3, 2, 3]);
  assert.deepEqual([...raw.data], [255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255]);

  // The same bytes as the Python package's to_bytes() for a real photo.
  const sample = samplePath();
  const photo = new Imaging();
  assert.ok(photo.LoadFromFile(sample));
  const mine = photo.toRaw().data;
  const py = execFileSync(
    '/usr/bin/python3',
    ['-c', 'import sys, pixavon; i = pixavon.Imaging(); i.LoadFromFile(sys.argv[1]); sys.stdout.buffer.write(i.to_bytes())', sample],
    {
      env: { ...process.env, PYTHONPATH: path.join(ROOT, 'bindings', 'python'), PIXAVON_LIBRARY: path.join(BUILD, 'libpixavon.so') },
      maxBuffer: 64 << 20,
    },
  );
  assert.ok(mine.equals(py), 'toRaw differs from Python\'s to_bytes');

  // Round trips: RGB, RGBA, gray (to RGB), and a padded stride.
  let seed = 7;
  const bytes = (n) => Buffer.from(Array.from({ length: n }, () => (seed = (seed * 1103515245 + 12345) >>> 0) >>> 24));
  for (const channels of [3, 4]) {
    const data = bytes(7 * 5 * channels);
    const back = Imaging.fromRaw({ data, width: 7, height: 5, channels });
    assert.equal(back.BitsPerPixel, channels === 4 ? 32 : 24);
    assert.ok(back.toRaw().data.equals(data));
  }
  const gray = bytes(6);
  assert.deepEqual([...Imaging.fromRaw({ data: gray, width: 3, height: 2, channels: 1 }).toRaw().data],
    [...gray].flatMap((g) => [g, g, g]));
  const padded = Buffer.concat([Buffer.from([1, 2, 3, 9, 9]), Buffer.from([4, 5, 6, 9, 9])]);
  assert.deepEqual([...Imaging.fromRaw({ data: padded, width: 1, height: 2, channels: 3, stride: 5 }).toRaw().data],
    [1, 2, 3, 4, 5, 6]);

  // Bad raw input is refused and keeps the image.
  const keep = Imaging.fromRaw({ data: bytes(12), width: 2, height: 2, channels: 3 });
  for (const [raw, cls] of [
    [{ data: bytes(11), width: 2, height: 2, channels: 3 }, RangeError],
    [{ data: bytes(16), width: 2, height: 2, channels: 2 }, RangeError],
    [{ data: 'pixels', width: 2, height: 2, channels: 3 }, TypeError],
    [{ data: bytes(12), width: 0, height: 2, channels: 3 }, RangeError],
    [{ data: bytes(12), width: 70000, height: 1, channels: 3 }, RangeError],
  ]) assert.throws(() => keep.setRaw(raw), cls);
  assert.equal(keep.Width, 2);
  assert.throws(() => new Imaging().toRaw(), pixavon.NoImageError);
});

test('close(), Symbol.dispose and use after close', () => {
  const img = new Imaging();
  assert.ok(img.Create(4, 4));
  img.close();
  assert.equal(img.closed, true);
  assert.throws(() => img.Width, /closed/);
  assert.throws(() => img.Create(4, 4), /closed/);
  img.close(); // twice is harmless
  const other = new Imaging();
  other[Symbol.dispose]();
  assert.equal(other.closed, true);
  return assert.rejects(img.CreateAsync(4, 4), /closed/);
});

test('ES module import gives the same objects', () => {
  const url = `file://${path.join(PACKAGE, 'index.mjs')}`;
  const out = execFileSync(process.execPath, [
    '--input-type=module',
    '-e',
    `import { Imaging, PixavonError, version } from '${url}'; import px from '${url}';
     const img = new Imaging(); img.Create(5, 4);
     console.log(img.Width, px.Imaging === Imaging, typeof PixavonError, version === px.version);`,
  ]).toString();
  assert.equal(out.trim(), '5 true function true');
});

test('clone() copies the image and the settings, and the two go their own ways', () => {
  const a = new Imaging({ raiseErrors: true });
  assert.ok(a.Create(30, 20, false, 0x112233, 100));
  a.JPEGQuality = 77;
  const b = a.clone();
  assert.ok(b.toRaw().data.equals(a.toRaw().data));
  assert.equal(b.JPEGQuality, 77);
  b.Resize(10, 10);
  assert.deepEqual([a.Width, b.Width], [30, 10]);
  a.close();
  assert.equal(b.Height, 10); // the copy outlives the original
  assert.throws(() => b.Resize(-1, 5), pixavon.BadArgumentError); // raiseErrors carries over
});
