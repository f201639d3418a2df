'use strict';
// Pixavon Imaging for Node.js.
//
//   const { Imaging } = require('pixavon');
//   const img = new Imaging();
//   img.LoadFromFile('photo.jpg');
//   img.Resize(800, 600, 'Fit');
//   const png = await img.SaveToStreamAsync('PNG');   // on libuv's thread pool
//
// Every member of the member index is a method of the same name (properties
// are accessors), and every method also exists as `NameAsync`, which returns
// a Promise and runs on libuv's thread pool; calls on one object run in the
// order they were made. A member that fails answers false, 0, '' or an empty
// Buffer and `img.lastError` says why; `new Imaging({ raiseErrors: true })`
// throws (or rejects with) a PixavonError subclass instead. A wrong argument
// type or count is a TypeError naming the parameter.

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

// The addon is opened with RTLD_DEEPBIND: the library's own dependencies
// then resolve against each other before the symbols Node itself exports.
// Node carries its own zlib, whose deflate compresses differently from the
// system's; without this, libpng inside the library would call Node's and
// PNG files would differ from the runner's and Python's (same pixels,
// different bytes).
function open(file) {
  const { RTLD_NOW, RTLD_DEEPBIND } = os.constants.dlopen;
  const module = { exports: {} };
  process.dlopen(module, file, RTLD_DEEPBIND !== undefined ? RTLD_NOW | RTLD_DEEPBIND : RTLD_NOW);
  return module.exports;
}

function loadAddon() {
  const candidates = [
    path.join(__dirname, 'build', 'Release', 'pixavon.node'),
    path.join(__dirname, 'build', 'Debug', 'pixavon.node'),
  ];
  const errors = [];
  for (const file of candidates) {
    if (!fs.existsSync(file)) continue;
    try {
      return open(file);
    } catch (e) {
      errors.push(e.message);
    }
  }
  const why = errors.length ? errors.join('; ') : 'the addon is not built';
  throw new Error(
    `pixavon: cannot load the native addon (${why}). It is built by \`npm install\` against libpixavon: ` +
      'the build/ of the repository it sits in, PIXAVON_BUILD_DIR=/path/to/build, ' +
      'PIXAVON_LIBRARY=/path/to/libpixavon.so.1, or an install found by pkg-config. ' +
      'When that library has moved, run `npm rebuild pixavon` with one of them set.',
  );
}

const native = loadAddon();

/** A member that failed, with `code` (PX_ERR_… name), `member` and `reason`. */
class PixavonError extends Error {
  constructor(reason, { code = 'PX_ERR_FAILED', errorNumber = 13, member = '', hresult = 0 } = {}) {
    super(reason);
    this.name = new.target.name;
    this.code = code;
    this.errorNumber = errorNumber;
    this.member = member;
    this.reason = reason;
    if (hresult) this.hresult = hresult;
  }
}

// One class per failure code of the library (pxLastError's PX_ERR_*).
const classes = {};
const CODES = [
  [1, 'PX_ERR_NO_IMAGE', 'NoImageError'],
  [2, 'PX_ERR_BAD_ARGUMENT', 'BadArgumentError'],
  [3, 'PX_ERR_UNSUPPORTED_FORMAT', 'UnsupportedFormatError'],
  [4, 'PX_ERR_DECODER', 'DecoderError'],
  [5, 'PX_ERR_TOO_LARGE', 'TooLargeError'],
  [6, 'PX_ERR_OUT_OF_MEMORY', 'OutOfMemoryError'],
  [7, 'PX_ERR_IO', 'IoError'],
  [8, 'PX_ERR_NETWORK', 'NetworkError'],
  [9, 'PX_ERR_RENDERER', 'RendererError'],
  [10, 'PX_ERR_INTERNAL', 'InternalError'],
  [11, 'PX_ERR_TIME_LIMIT', 'TimeLimitError'],
  [12, 'PX_ERR_POLICY', 'PolicyError'],
  [13, 'PX_ERR_FAILED', 'FailedError'],
];
const byCode = new Map();
for (const [number, code, name] of CODES) {
  // A named class per code, so that stack traces and `instanceof` read well.
  const cls = { [name]: class extends PixavonError {} }[name];
  classes[name] = cls;
  byCode.set(code, [cls, number]);
}

native.init((code, errorNumber, member, reason, hresult) => {
  const [cls] = byCode.get(code) || [classes.FailedError];
  return new cls(reason, { code, errorNumber, member, hresult });
});

const { Imaging } = native;

if (typeof Symbol.dispose === 'symbol') {
  Imaging.prototype[Symbol.dispose] = function dispose() {
    this.close();
  };
}
if (typeof Symbol.asyncDispose === 'symbol') {
  Imaging.prototype[Symbol.asyncDispose] = async function asyncDispose() {
    await this.whenIdle();
    this.close();
  };
}

/** A new Imaging holding raw pixels ({ data, width, height, channels[, stride] }). */
Imaging.fromRaw = function fromRaw(raw, options) {
  const img = new Imaging(options);
  try {
    img.setRaw(raw);
  } catch (e) {
    img.close();
    throw e;
  }
  return img;
};

Imaging.fromRawAsync = async function fromRawAsync(raw, options) {
  const img = new Imaging(options);
  try {
    await img.setRawAsync(raw);
  } catch (e) {
    img.close();
    throw e;
  }
  return img;
};

const memberList = native.members();
const byName = new Map(memberList.map((m) => [m.name.toLowerCase(), m]));

/** The member index: one entry per DISPID with its parameters. */
function members() {
  return memberList.map((m) => ({ ...m, params: m.params.map((p) => ({ ...p })) }));
}

/** One member's entry, by name in any letter case (undefined when none). */
function member(name) {
  const m = byName.get(String(name).toLowerCase());
  return m && { ...m, params: m.params.map((p) => ({ ...p })) };
}

module.exports = {
  Imaging,
  PixavonError,
  ...classes,
  members,
  member,
  setOption: native.setOption,
  getOption: native.getOption,
  version: native.version,
};
