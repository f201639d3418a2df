'use strict';
// index.d.ts: current with the member index, and good enough for tsc to
// accept real use and refuse a misspelt member.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { PACKAGE, tempDir } = require('./helpers');

const TSC = path.join(PACKAGE, 'node_modules', 'typescript', 'bin', 'tsc');

test('index.d.ts is what tools/gen-types.js makes from the index', () => {
  const r = spawnSync(process.execPath, [path.join(PACKAGE, 'tools', 'gen-types.js'), '--stdout'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  assert.ok(r.stdout === fs.readFileSync(path.join(PACKAGE, 'index.d.ts'), 'utf8'),
    'index.d.ts is not current: run `npm run types` in bindings/node');
});

// Twenty members: methods with keyword words, colours, bytes and optional
// arguments, properties read and set, the Async forms, raw pixels, errors.
const GOOD = `
import { Imaging, PixavonError, NoImageError, setOption, members } from 'pixavon';

async function main(input: Buffer): Promise<Buffer> {
  setOption('threads', 2);
  const img = new Imaging({ raiseErrors: true });
  const ok: boolean = img.LoadFromStream(input);
  img.AdjustBrightness(20);
  img.AdjustContrast(10, 'RGB');
  img.Resize(800, 600, 'Fit', 'Bilinear');
  img.Resize(800, 600, 'fit');
  img.Crop(0, 0, 400, 300);
  img.SetFont('DejaVu Sans', 24, '#FFFFFF', undefined, true, undefined, undefined, undefined, true);
  img.DrawTextNormal('Pixavon Imaging', 10, 10);
  img.DrawRectangleFilled(5, 5, 20, 20, 0x0000ff, 50);
  img.Expand(10, 10, 'TopLeft');
  img.FilterBlurGaussian(2, 2);
  img.Thumbnail(100, 100, 'Mirror');
  const color: number = img.GetColorFromRGB(255, 0, 0);
  img.ColorOverlay(color, 30);
  const w: number = img.Width;
  const h: number = img.Height;
  const fmt: string = img.FormatAsString;
  img.JPEGQuality = 90;
  img.FontColor = '#ff0000';
  const base64: string = img.SaveToBase64('JPEG');
  await img.FilterMedianAsync(3);
  await img.RotateAsync(15, 'Fit');
  const raw = img.toRaw();
  const copy = Imaging.fromRaw({ data: raw.data, width: raw.width, height: raw.height, channels: raw.channels });
  copy.close();
  try {
    img.Sharpen;
  } catch (e) {
    if (e instanceof NoImageError || e instanceof PixavonError) console.log(e.code, e.member, e.reason);
  }
  console.log(ok, w, h, fmt, base64.length, members().length, img.lastError?.reason);
  const png: Buffer = await img.SaveToStreamAsync('PNG');
  img[Symbol.dispose]();
  return png;
}
void main;
`.replace('img.Sharpen;', 'img.FilterSharpen();');

test('tsc accepts twenty members in use and refuses a misspelt one', (t) => {
  if (!fs.existsSync(TSC)) {
    t.skip('typescript is not installed (npm install in bindings/node)');
    return;
  }
  const dir = tempDir(t);
  fs.mkdirSync(path.join(dir, 'node_modules'));
  fs.symlinkSync(PACKAGE, path.join(dir, 'node_modules', 'pixavon'), 'dir');
  fs.writeFileSync(
    path.join(dir, 'tsconfig.json'),
    JSON.stringify({
      compilerOptions: {
        strict: true,
        noEmit: true,
        target: 'es2022',
        module: 'node16',
        moduleResolution: 'node16',
        types: ['node'],
        typeRoots: [path.join(PACKAGE, 'node_modules', '@types')],
      },
    }),
  );
  // One tsc run over the good file and one file per mistake.
  const cases = [
    ['img.AdjustBrightness(20);', 'img.AdjustBrightnes(20);', /Property 'AdjustBrightnes' does not exist/],
    ["img.Resize(800, 600, 'fit');", "img.Resize(800, 600, 'Fitt');", /'"Fitt"' is not assignable/],
    ['img.AdjustBrightness(20);', "img.AdjustBrightness('20');", /not assignable to parameter of type 'number'/],
    ['const w: number = img.Width;', 'img.Width = 5; const w = 1;', /Cannot assign to 'Width'/],
  ];
  const files = ['good.ts'];
  fs.writeFileSync(path.join(dir, 'good.ts'), GOOD);
  cases.forEach(([from, to], i) => {
    assert.ok(GOOD.includes(from), from);
    fs.writeFileSync(path.join(dir, `bad${i}.ts`), GOOD.replace(from, to));
    files.push(`bad${i}.ts`);
  });
  const config = JSON.parse(fs.readFileSync(path.join(dir, 'tsconfig.json'), 'utf8'));
  fs.writeFileSync(path.join(dir, 'tsconfig.json'), JSON.stringify({ ...config, files }));
  const r = spawnSync(process.execPath, [TSC, '-p', dir, '--pretty', 'false'], { encoding: 'utf8', cwd: dir });
  const errors = r.stdout.split('\n').filter((l) => /error TS\d+/.test(l));
  assert.deepEqual(errors.filter((l) => !/^bad\d\.ts/.test(l)), [], 'good.ts or index.d.ts has errors');
  cases.forEach(([, to, message], i) => {
    const mine = errors.filter((l) => l.startsWith(`bad${i}.ts`));
    assert.equal(mine.length, 1, `${to}: ${mine.join('\n')}`);
    assert.match(mine[0], message);
  });
});
