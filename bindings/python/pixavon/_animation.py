"""Pictures for the web: what the decoder warned about while loading
(``img.last_warning``) and animations (``pixavon.Animation``)."""

import contextlib
import ctypes

from ._native import Error, Imaging, _lib, get_option, set_option  # type: ignore[attr-defined]

# The options of pictures for the web and their values when none is set.
_WEB_OPTIONS = {"metadata": "keep", "colour": "keep", "fail_on": "none"}


@contextlib.contextmanager
def options(metadata=None, colour=None, fail_on=None):
    """Sets the options of pictures for the web while the ``with`` block runs
    and puts back what was set before::

        with pixavon.options(metadata="private", colour="srgb", fail_on="truncated"):
            img.LoadFromFile("upload.jpg")
            img.SaveToFile("thumb.jpg")

    These options are the process's (``set_option``), not the object's: the
    members keep their arguments, and another thread's calls see them too
    while the block runs. ValueError for a value the option refuses, before
    anything is changed."""
    given = {name: value for name, value in
             (("metadata", metadata), ("colour", colour), ("fail_on", fail_on)) if value is not None}
    before = {name: get_option(name) or _WEB_OPTIONS[name] for name in given}
    done = []
    try:
        for name, value in given.items():
            set_option(name, value)
            done.append(name)
        yield
    finally:
        for name in done:
            set_option(name, before[name])

_lib.pxLastWarning.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p)]
_lib.pxLastWarning.restype = ctypes.c_int32


def _last_warning(self):
    """What the decoder warned about while loading the working image
    (truncated data, corrupt segments): a text, "" when nothing. With
    ``pixavon.set_option("fail_on", "truncated")`` (or "warning") such a load
    answers False instead, the reason in ``last_error``."""
    if self.closed:
        raise Error(0x80004003, "the object is closed")
    text = ctypes.c_char_p()
    self._call(_lib.pxLastWarning, ctypes.byref(text))
    return (text.value or b"").decode("utf-8", "replace")


Imaging.last_warning = property(_last_warning)  # type: ignore[attr-defined]


_PROTOTYPES = {
    "pxAnimationLoadFile": ([ctypes.c_char_p], ctypes.c_void_p),
    "pxAnimationLoadMemory": ([ctypes.c_char_p, ctypes.c_size_t], ctypes.c_void_p),
    "pxAnimationFree": ([ctypes.c_void_p], None),
    "pxAnimationLastError": ([ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p)], ctypes.c_int32),
    "pxAnimationFrames": ([ctypes.c_void_p], ctypes.c_uint32),
    "pxAnimationLoop": ([ctypes.c_void_p], ctypes.c_int32),
    "pxAnimationSetLoop": ([ctypes.c_void_p, ctypes.c_int32], ctypes.c_int32),
    "pxAnimationDelay": ([ctypes.c_void_p, ctypes.c_uint32], ctypes.c_int32),
    "pxAnimationSetDelay": ([ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32], ctypes.c_int32),
    "pxAnimationGetFrame": ([ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p], ctypes.c_int32),
    "pxAnimationSetFrame": ([ctypes.c_void_p, ctypes.c_uint32, ctypes.c_void_p], ctypes.c_int32),
    "pxAnimationSave": ([ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int32], ctypes.c_int32),
    "pxAnimationSaveToMemory": ([ctypes.c_void_p, ctypes.c_int32, ctypes.c_void_p, ctypes.c_size_t,
                                 ctypes.POINTER(ctypes.c_size_t)], ctypes.c_int32),
}
_ready = False


def _api():
    """The animation calls of the library, declared on first use."""
    global _ready
    if not _ready:
        for name, (args, result) in _PROTOTYPES.items():
            function = getattr(_lib, name)
            function.argtypes = args
            function.restype = result
        _ready = True
    return _lib


def _path(value):
    import os
    return os.fsencode(value)


class Animation:
    """The frames of an animated GIF, each a whole picture (partial frames,
    disposal and transparency already composited), with its delay, and the
    loop count.

        anim = pixavon.Animation("in.gif")
        for img in anim:                  # each frame as an Imaging object
            img.Resize(160, 120, "Fit")   # any members; the frame is stored back
        anim.save("out.gif")

    Iterating hands out one ``Imaging`` per frame; what a member does to it is
    stored back as that frame when the loop moves on (``frame(i)`` and
    ``set_frame(i, img)`` do the same by hand). ``delays`` (milliseconds) and
    ``loop`` (0: for ever) are kept and may be changed. The policy bounds a
    load: at most ``max_frames`` frames (1000 by default), and frames times
    pixels within ``max_input_pixels``. A failure raises ``pixavon.Error``
    with the reason."""

    def __init__(self, source):
        api = _api()
        if isinstance(source, (bytes, bytearray, memoryview)):
            data = bytes(source)
            handle = api.pxAnimationLoadMemory(data, len(data))
        else:
            handle = api.pxAnimationLoadFile(_path(source))
        if not handle:
            raise Error(0, "Animation: " + self._reason(None))
        self._handle = handle

    @staticmethod
    def _reason(handle):
        text = ctypes.c_char_p()
        _api().pxAnimationLastError(handle, ctypes.byref(text))
        return (text.value or b"failed").decode("utf-8", "replace")

    def _check(self, ok, what):
        if not ok:
            raise Error(0, "%s: %s" % (what, self._reason(self._handle)))

    def close(self):
        handle = self.__dict__.get("_handle")
        if handle:
            self._handle = None
            _api().pxAnimationFree(handle)

    def __del__(self):
        try:
            self.close()
        except Exception:  # pragma: no cover - interpreter shutdown
            pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __len__(self):
        return _api().pxAnimationFrames(self._handle)

    @property
    def loop(self):
        """How often the animation plays: 0 for ever."""
        return _api().pxAnimationLoop(self._handle)

    @loop.setter
    def loop(self, value):
        self._check(_api().pxAnimationSetLoop(self._handle, int(value)), "loop")

    @property
    def delays(self):
        """Each frame's delay in milliseconds."""
        return [_api().pxAnimationDelay(self._handle, i) for i in range(len(self))]

    @delays.setter
    def delays(self, values):
        values = list(values)
        if len(values) != len(self):
            raise ValueError("delays: %d values for %d frames" % (len(values), len(self)))
        for i, ms in enumerate(values):
            self._check(_api().pxAnimationSetDelay(self._handle, i, int(ms)), "delays")

    def frame(self, index, **kwargs):
        """Frame `index` as a new Imaging object (keyword arguments go to Imaging())."""
        img = Imaging(**kwargs)
        self._check(_api().pxAnimationGetFrame(self._handle, index, img._handle) == 0, "frame")
        return img

    def set_frame(self, index, img):
        """Stores the working image of `img` as frame `index` (len(self): appends)."""
        self._check(_api().pxAnimationSetFrame(self._handle, index, img._handle) == 0, "set_frame")

    def __iter__(self):
        for i in range(len(self)):
            img = self.frame(i)
            yield img
            self.set_frame(i, img)

    def save(self, path, format=0):
        """Writes the frames as one animation (format 0: by the extension, .gif or
        .webp; 4: GIF; 30: WebP, with the extended formats)."""
        self._check(_api().pxAnimationSave(self._handle, _path(path), format) == 0, "save")
        return True

    def to_bytes(self, format=4):
        """The animation encoded (4: GIF; 30: WebP, with the extended formats) as bytes."""
        api = _api()
        size = ctypes.c_size_t()
        self._check(api.pxAnimationSaveToMemory(self._handle, format, None, 0, ctypes.byref(size)) == 0, "to_bytes")
        buffer = ctypes.create_string_buffer(size.value)
        self._check(api.pxAnimationSaveToMemory(self._handle, format, buffer, size.value, ctypes.byref(size)) == 0,
                    "to_bytes")
        return buffer.raw[:size.value]
