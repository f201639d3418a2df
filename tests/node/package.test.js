'use strict';
// `npm pack` gives a tarball that installs like the folder: in a project of
// its own, the addon builds against the library and the ten-line example of
// the typical request writes the runner's bytes.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { ROOT, BUILD, PACKAGE, RUNNER, tempDir, samplePath } = require('./helpers');

const npm = (args, cwd) =>
  execFileSync('npm', [...args, '--no-audit', '--no-fund', '--loglevel=error'], {
    cwd,
    env: { ...process.env, PIXAVON_BUILD_DIR: BUILD },
    encoding: 'utf8',
  });

test('the npm pack tarball installs into a project and runs the typical request', (t) => {
  const dir = tempDir(t);
  const tarball = npm(['pack', '--pack-destination', dir], PACKAGE).trim().split('\n').pop();
  const listing = execFileSync('tar', ['-tzf', path.join(dir, tarball)], { encoding: 'utf8' }).split('\n');
  for (const f of ['package/index.js', 'package/index.mjs', 'package/index.d.ts', 'package/src/addon.cpp', 'package/CMakeLists.txt']) {
    assert.ok(listing.includes(f), f);
  }
  assert.ok(!listing.some((f) => f.includes('node_modules/') || f.includes('/build/')), 'nothing built is packed');

  const project = path.join(dir, 'project');
  fs.mkdirSync(project);
  fs.writeFileSync(path.join(project, 'package.json'), JSON.stringify({ name: 'uses-pixavon', version: '1.0.0', private: true }));
  npm(['install', '--prefer-offline', path.join(dir, tarball)], project);

  const sample = samplePath();
  const script = path.join(project, 'typical.js');
  fs.copyFileSync(path.join(ROOT, 'examples', 'node', 'typical.js'), script);
  const out = execFileSync(process.execPath, [script, sample, path.join(project, 'node.png')], { cwd: project, encoding: 'utf8' });
  assert.match(out, /800 x 600/);

  fs.writeFileSync(
    path.join(project, 'typical.pxs'),
    [`LoadFromFile "${sample}"`, 'AdjustBrightness 20', 'Resize 800, 600, "Fit"',
      'SetFont "DejaVu Sans", 24, "#FFFFFF", , True, , , , True', 'DrawTextNormal "Pixavon Imaging", 10, 10',
      `SaveToFile "${path.join(project, 'runner.png')}"`, ''].join('\n'),
  );
  execFileSync(RUNNER, [path.join(project, 'typical.pxs')]);
  assert.ok(fs.readFileSync(path.join(project, 'node.png')).equals(fs.readFileSync(path.join(project, 'runner.png'))),
    'the installed package wrote other bytes than the runner');

  // ESM from the installed package, by its name.
  const esm = execFileSync(process.execPath, ['--input-type=module', '-e',
    "import { Imaging, version } from 'pixavon'; const i = new Imaging(); i.Create(3, 2); console.log(i.Width, typeof version);"],
  { cwd: project, encoding: 'utf8' });
  assert.equal(esm.trim(), '3 string');
});
