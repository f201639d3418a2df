"""Pixavon Imaging for Python.

    import pixavon
    img = pixavon.Imaging()
    img.LoadFromFile("photo.jpg")
    img.Resize(800, 600, "Fit")
    img.JPEGQuality = 90
    data = img.SaveToStream(3)

Members are called by name with positional or keyword arguments (the member's
parameter names). Optional arguments may be left out or passed as
``pixavon.Missing``; ``pixavon.Variant(vt, value)`` passes a value of an
explicit automation type. Results: bool, int, float, str ("" for the null
text) or bytes. A call the interface refuses (an unknown parameter name, one
argument too many, a wrong type) raises ``pixavon.ArgumentError`` (a
``TypeError``); a member that fails answers False, 0, "" or b"" and
``img.last_error`` says why (``pixavon.Imaging(raise_errors=True)`` raises
the ``pixavon.Error`` subclass of the reason instead: ``NotFoundError``,
``DecodeError``, ``TooLargeError``, ``TimeLimitError``, ``PolicyError``...;
every one pickles, so it crosses process pools). Paths may be
``os.PathLike``; streams bytes, bytearray, memoryview or binary file objects
(``img.save_to(f, "PNG")``, ``img.load_from(f)``). ``img.clone()``,
``copy.copy`` and ``copy.deepcopy`` give independent objects, and an
Imaging pickles. ``img.to_numpy()`` / ``pixavon.from_numpy(array)`` and
``to_pil()`` / ``from_pil()`` move pixels without an encoded file.
``img.draft(800, 600)`` lets the next load decode a JPEG at 1/2, 1/4 or 1/8
of its size when that still covers 800 x 600; ``img.auto_orient()`` turns
the image upright from its EXIF orientation. ``help(img.Resize)`` lists each
keyword parameter's words and what each does.

Threads: objects are independent; one object is used by one thread at a time
(an object serialises calls anyway). Calls release the interpreter lock, so
objects on different threads work at the same time; examples/dask_batch.py
spreads a batch over Dask workers, each task with an object of its own.
"""

from ._errors import (  # noqa: F401
    Error, ArgumentError, NoImageError, BadArgumentError, UnsupportedFormatError, DecodeError, TooLargeError,
    OutOfMemoryError, FileError, NotFoundError, NetworkError, RendererError, InternalError, TimeLimitError,
    PolicyError, FailedError,
)
from ._native import (  # noqa: F401
    Imaging,
    Missing,
    Variant,
    CreateObject,
    members,
    dispid,
    LastError,
    set_option,
    get_option,
    from_numpy,
    from_pil,
    __version__,
    VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_ERROR, VT_BOOL,
    VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT, VT_ARRAY, VT_BYREF,
    S_OK, E_POINTER, E_OUTOFMEMORY, CLASS_E_NOAGGREGATION, DISP_E_MEMBERNOTFOUND,
    DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH, DISP_E_UNKNOWNNAME, DISP_E_BADPARAMCOUNT,
)
from ._animation import Animation, options  # noqa: F401,E402

__all__ = [
    "Error", "ArgumentError", "NoImageError", "BadArgumentError", "UnsupportedFormatError", "DecodeError",
    "TooLargeError", "OutOfMemoryError", "FileError", "NotFoundError", "NetworkError", "RendererError",
    "InternalError", "TimeLimitError", "PolicyError", "FailedError",
    "Imaging", "Missing", "Variant", "CreateObject", "members", "dispid", "LastError",
    "set_option", "get_option", "from_numpy", "from_pil", "__version__", "Animation", "options",
]
