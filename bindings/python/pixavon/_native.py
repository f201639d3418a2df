"""ctypes binding over the C interface of libpixavon."""

import collections
import ctypes
import inspect
import os
import struct
from pathlib import Path

import threading

from . import _errors, _meanings
from ._errors import Error, ArgumentError, BadArgumentError, NotFoundError

try:  # literal defaults of optional parameters (scripts/gen-reference)
    from ._defaults import DEFAULTS as _DEFAULTS
except ImportError:  # pragma: no cover
    _DEFAULTS = {}

VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR = 0, 1, 2, 3, 4, 5, 6, 7, 8
VT_ERROR, VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4 = 10, 11, 14, 16, 17, 18, 19
VT_I8, VT_UI8, VT_INT, VT_UINT, VT_ARRAY, VT_BYREF = 20, 21, 22, 23, 0x2000, 0x4000

S_OK = 0
E_POINTER = 0x80004003
E_OUTOFMEMORY = 0x8007000E
CLASS_E_NOAGGREGATION = 0x80040110
DISP_E_MEMBERNOTFOUND = 0x80020003
DISP_E_PARAMNOTFOUND = 0x80020004
DISP_E_TYPEMISMATCH = 0x80020005
DISP_E_UNKNOWNNAME = 0x80020006
DISP_E_BADPARAMCOUNT = 0x8002000E

_DISPATCH_METHOD, _DISPATCH_PROPERTYGET, _DISPATCH_PROPERTYPUT = 1, 2, 4
_KINDS = ("method", "get", "get/put")
_PARAM_TYPES = ("optional", "variant", "int", "unsigned int", "long", "text")
_RESULT_TYPES = ("none", "bool", "text", "variant", "int", "unsigned int", "long")


class _Union(ctypes.Union):
    _fields_ = [
        ("cVal", ctypes.c_int8), ("bVal", ctypes.c_uint8), ("iVal", ctypes.c_int16),
        ("uiVal", ctypes.c_uint16), ("lVal", ctypes.c_int32), ("ulVal", ctypes.c_uint32),
        ("llVal", ctypes.c_int64), ("ullVal", ctypes.c_uint64), ("fltVal", ctypes.c_float),
        ("dblVal", ctypes.c_double), ("boolVal", ctypes.c_int16), ("scode", ctypes.c_int32),
        ("bstrVal", ctypes.c_void_p), ("parray", ctypes.c_void_p), ("pad", ctypes.c_void_p * 2),
    ]


class _PxVariant(ctypes.Structure):
    _fields_ = [("vt", ctypes.c_uint16), ("r1", ctypes.c_uint16), ("r2", ctypes.c_uint16),
                ("r3", ctypes.c_uint16), ("u", _Union)]


class _Bound(ctypes.Structure):
    _fields_ = [("cElements", ctypes.c_uint32), ("lLbound", ctypes.c_int32)]


class _SafeArray(ctypes.Structure):
    _fields_ = [("cDims", ctypes.c_uint16), ("fFeatures", ctypes.c_uint16),
                ("cbElements", ctypes.c_uint32), ("cLocks", ctypes.c_uint32),
                ("pvData", ctypes.c_void_p), ("rgsabound", _Bound * 1)]


_HOW_TO_POINT = (
    "Install the library (scripts/install [PREFIX], or pip install . from the repository), build it "
    "(scripts/demo builds build/libpixavon.so), or name it with the environment variable "
    "PIXAVON_LIBRARY=/path/to/libpixavon.so.1.")


def _candidates():
    """Where the library may be, in the order tried."""
    env = os.environ.get("PIXAVON_LIBRARY")
    if env:
        return [env], True
    here = Path(__file__).resolve().parent
    found = [here / "libpixavon.so.1", here / "libpixavon.so"]
    try:  # written by the CMake install: the library's folder relative to this package
        from . import _installed
        found.append(Path(os.path.normpath(here / _installed.LIBRARY_DIR / _installed.SONAME)))
    except ImportError:
        pass
    if len(here.parents) > 2:  # the source tree: bindings/python/pixavon
        root = here.parents[2]
        for build in ("build", "build-release", "build/release"):
            found.append(root / build / "libpixavon.so")
    return [str(c) for c in found if c.exists()] + ["libpixavon.so.1"], False


def fontconfig_environment():
    """{"FONTCONFIG_FILE": ...} when the package carries a font configuration
    (the wheel: the system's fonts plus a fallback font) and none is chosen
    in the environment; {} otherwise."""
    conf = Path(__file__).resolve().parent / "_fonts" / "fonts.conf"
    if conf.exists() and not os.environ.get("FONTCONFIG_FILE") and not os.environ.get("FONTCONFIG_PATH"):
        return {"FONTCONFIG_FILE": str(conf)}
    return {}


def _load_library():
    os.environ.update(fontconfig_environment())  # read by fontconfig when text is first drawn
    names, from_env = _candidates()
    errors = []
    for name in names:
        try:
            return ctypes.CDLL(name)
        except OSError as e:
            errors.append(str(e))
            if from_env:
                break
    raise ImportError("pixavon: cannot load libpixavon (%s). %s" % ("; ".join(errors), _HOW_TO_POINT))


# ctypes.CDLL releases the interpreter lock for the duration of every call,
# so objects used on different threads work at the same time.
_lib = _load_library()
_lib.pxCreateInstance.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
_lib.pxCreateInstance.restype = ctypes.c_int32
_lib.pxRelease.argtypes = [ctypes.c_void_p]
_lib.pxRelease.restype = ctypes.c_uint32
_lib.pxClone.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_void_p)]
_lib.pxClone.restype = ctypes.c_int32
_lib.pxAddRef.argtypes = [ctypes.c_void_p]
_lib.pxAddRef.restype = ctypes.c_uint32
_lib.pxGetIDsOfNames.argtypes = [ctypes.c_char_p, ctypes.POINTER(ctypes.c_int32)]
_lib.pxGetIDsOfNames.restype = ctypes.c_int32
_lib.pxInvoke.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_uint16, ctypes.POINTER(_PxVariant),
                          ctypes.c_uint32, ctypes.POINTER(ctypes.c_char_p), ctypes.c_uint32,
                          ctypes.POINTER(_PxVariant)]
_lib.pxInvoke.restype = ctypes.c_int32
_lib.pxMemberCount.restype = ctypes.c_uint32
_lib.pxMemberInfo.argtypes = [ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_char_p),
                              ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32),
                              ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_uint32)]
_lib.pxMemberInfo.restype = ctypes.c_int32
_lib.pxMemberParam.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(ctypes.c_char_p),
                               ctypes.POINTER(ctypes.c_int32)]
_lib.pxMemberParam.restype = ctypes.c_int32
_lib.pxMemberParamKeywords.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(ctypes.c_char_p),
                                       ctypes.POINTER(ctypes.c_int32), ctypes.c_uint32]
_lib.pxMemberParamKeywords.restype = ctypes.c_int32
_lib.pxMemberParamConversion.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32),
                                         ctypes.POINTER(ctypes.c_double)]
_lib.pxMemberParamConversion.restype = ctypes.c_int32
_HAVE_VALUES = hasattr(_lib, "pxMemberParamValue")
if _HAVE_VALUES:
    _lib.pxMemberParamValue.argtypes = [ctypes.c_uint32, ctypes.c_uint32, ctypes.POINTER(ctypes.c_int32)] + [
        ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double)] * 3
    _lib.pxMemberParamValue.restype = ctypes.c_int32
_lib.pxMemberImplemented.argtypes = [ctypes.c_uint32]
_lib.pxMemberImplemented.restype = ctypes.c_int32
_lib.PxSysAllocStringLen.argtypes = [ctypes.c_void_p, ctypes.c_uint32]
_lib.PxSysAllocStringLen.restype = ctypes.c_void_p
_lib.PxSysStringLen.argtypes = [ctypes.c_void_p]
_lib.PxSysStringLen.restype = ctypes.c_uint32
_lib.PxSafeArrayCreate.argtypes = [ctypes.c_uint16, ctypes.c_uint16, ctypes.POINTER(_Bound)]
_lib.PxSafeArrayCreate.restype = ctypes.c_void_p
_lib.PxVariantClear.argtypes = [ctypes.POINTER(_PxVariant)]
_lib.PxVariantClear.restype = ctypes.c_int32
_lib.pxLastError.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_char_p)]
_lib.pxLastError.restype = ctypes.c_int32
_lib.pxSetOption.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_lib.pxSetOption.restype = ctypes.c_int32
_lib.pxGetOption.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint32]
_lib.pxGetOption.restype = ctypes.c_int32
_lib.pxVersion.argtypes = []
_lib.pxVersion.restype = ctypes.c_char_p
_lib.pxGetPixels.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_uint32]
_lib.pxGetPixels.restype = ctypes.c_int32
_lib.pxSetPixels.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_uint32, ctypes.c_void_p,
                             ctypes.c_size_t]
_lib.pxSetPixels.restype = ctypes.c_int32
_lib.pxDraft.argtypes = [ctypes.c_void_p, ctypes.c_uint32, ctypes.c_uint32]
_lib.pxDraft.restype = ctypes.c_int32
_lib.pxAutoOrient.argtypes = [ctypes.c_void_p]
_lib.pxAutoOrient.restype = ctypes.c_int32
_lib.pxFileAutoOrient.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_char_p]
_lib.pxFileAutoOrient.restype = ctypes.c_int32

__version__ = _lib.pxVersion().decode()


class _MissingType:
    """Leaves an optional argument out (VT_ERROR, DISP_E_PARAMNOTFOUND)."""

    def __repr__(self):
        return "pixavon.Missing"


Missing = _MissingType()


class Variant:
    """A value of an explicit automation type, passed exactly as given.

    Variant(VT_I1, 1), Variant(VT_BOOL, 1) (stays 1, not VARIANT_TRUE),
    Variant(VT_R8, 2.9), Variant(VT_BSTR, None) (the null text),
    Variant(VT_ARRAY | VT_UI1, b"..."), Variant(VT_ARRAY | VT_UI1 | VT_BYREF, b"..."),
    Variant(VT_ARRAY | VT_UI1, b"...", lower_bound=1) or dims=(2, 3) for other shapes.
    """

    def __init__(self, vt, value=None, lower_bound=0, dims=None):
        self.vt = vt
        self.value = value
        self.lower_bound = lower_bound
        self.dims = dims

    def __repr__(self):
        return "Variant(%d, %r)" % (self.vt, self.value)


def _is_buffer(value):
    try:
        memoryview(value)
    except TypeError:
        return False
    return True


def _is_reader(value):
    return callable(getattr(value, "read", None)) and not isinstance(value, (str, bytes, bytearray, memoryview))


def stream_bytes(value, what="a stream"):
    """The bytes of a stream argument: bytes, bytearray, a contiguous
    memoryview (or any buffer) or a binary file object (read to its end)."""
    if isinstance(value, bytes):
        return value
    if _is_reader(value):
        data = value.read()
        if isinstance(data, str):
            raise TypeError("%s must be read in binary mode: %r gave text" % (what, value))
        return stream_bytes(data, what)
    try:
        view = memoryview(value)
    except TypeError:
        raise TypeError("%s must be bytes, bytearray, a memoryview or a binary file object, not %s" % (
            what, type(value).__name__)) from None
    if not view.contiguous:
        raise ValueError("%s: the memoryview is not contiguous" % what)
    return view.tobytes()


class _Args:
    """Variants built for one call; frees what it allocated."""

    def __init__(self, values):
        self.owned = []
        self.array = (_PxVariant * max(1, len(values)))()
        for i, v in enumerate(values):
            self._set(self.array[i], v)

    def _bstr(self, text):
        if text is None:
            return None
        data = text.encode("utf-16-le")
        buf = ctypes.create_string_buffer(data, len(data) + 2)
        p = _lib.PxSysAllocStringLen(buf, len(data) // 2)
        return p

    def _bytes(self, data, lower_bound=0, dims=None):
        data = stream_bytes(data)
        if dims is None:
            dims = (len(data),)
        bounds = (_Bound * len(dims))()
        for i, n in enumerate(dims):
            bounds[i].cElements = n
            bounds[i].lLbound = lower_bound
        p = _lib.PxSafeArrayCreate(VT_UI1, len(dims), bounds)
        if p and data:
            sa = _SafeArray.from_address(p)
            ctypes.memmove(sa.pvData, data, len(data))
        return p

    def _set(self, var, value):
        u = var.u
        if value is Missing:
            var.vt = VT_ERROR
            u.scode = ctypes.c_int32(DISP_E_PARAMNOTFOUND - (1 << 32)).value
        elif isinstance(value, Variant):
            vt = value.vt
            var.vt = vt
            base = vt & 0x0FFF
            if vt & VT_ARRAY:
                u.parray = self._bytes(value.value or b"", value.lower_bound, value.dims)
                self.owned.append(var)
            elif base == VT_BSTR:
                u.bstrVal = self._bstr(value.value)
                self.owned.append(var)
            elif base in (VT_R4,):
                u.fltVal = float(value.value)
            elif base in (VT_R8, VT_DATE):
                u.dblVal = float(value.value)
            elif base in (VT_EMPTY, VT_NULL):
                pass
            else:
                packed = struct.pack("<q", int(value.value)) if int(value.value) < 0 else \
                    struct.pack("<Q", int(value.value) & 0xFFFFFFFFFFFFFFFF)
                u.ullVal = struct.unpack("<Q", packed)[0]
                if base in (VT_I1, VT_UI1):
                    u.ullVal &= 0xFF
                elif base in (VT_I2, VT_UI2, VT_BOOL):
                    u.ullVal &= 0xFFFF
                elif base in (VT_I4, VT_UI4, VT_INT, VT_UINT, VT_ERROR):
                    u.ullVal &= 0xFFFFFFFF
        elif value is None:
            var.vt = VT_EMPTY
        elif isinstance(value, bool):
            var.vt = VT_BOOL
            u.boolVal = -1 if value else 0
        elif isinstance(value, int):
            if -2**31 <= value < 2**31:
                var.vt = VT_I4
                u.lVal = value
            elif 0 <= value < 2**32:
                var.vt = VT_UI4
                u.ulVal = value
            elif -2**63 <= value < 2**63:
                var.vt = VT_I8
                u.llVal = value
            else:
                var.vt = VT_UI8
                u.ullVal = value & 0xFFFFFFFFFFFFFFFF
        elif isinstance(value, float):
            var.vt = VT_R8
            u.dblVal = value
        elif isinstance(value, os.PathLike):
            path = os.fspath(value)
            var.vt = VT_BSTR
            u.bstrVal = self._bstr(path if isinstance(path, str) else os.fsdecode(path))
            self.owned.append(var)
        elif isinstance(value, str):
            var.vt = VT_BSTR
            u.bstrVal = self._bstr(value)
            self.owned.append(var)
        elif isinstance(value, (bytes, bytearray, memoryview)) or _is_reader(value):
            var.vt = VT_ARRAY | VT_UI1
            u.parray = self._bytes(stream_bytes(value))
            self.owned.append(var)
        elif _is_buffer(value):
            var.vt = VT_ARRAY | VT_UI1
            u.parray = self._bytes(stream_bytes(value))
            self.owned.append(var)
        else:
            raise TypeError("cannot pass %r to a member" % (value,))

    def free(self):
        for var in self.owned:
            _lib.PxVariantClear(ctypes.byref(var))
        self.owned = []


def _result(var):
    vt = var.vt
    u = var.u
    try:
        if vt == VT_EMPTY or vt == VT_NULL:
            return None
        if vt == VT_BOOL:
            return u.boolVal != 0
        if vt == VT_BSTR:
            if not u.bstrVal:
                return ""
            n = _lib.PxSysStringLen(u.bstrVal)
            return ctypes.string_at(u.bstrVal, n * 2).decode("utf-16-le", "replace")
        if vt == VT_ARRAY | VT_UI1:
            if not u.parray:
                return b""
            sa = _SafeArray.from_address(u.parray)
            n = sa.rgsabound[0].cElements
            return ctypes.string_at(sa.pvData, n) if n else b""
        if vt == VT_R4:
            return u.fltVal
        if vt == VT_R8:
            return u.dblVal
        if vt in (VT_I1,):
            return u.cVal
        if vt in (VT_UI1,):
            return u.bVal
        if vt == VT_I2:
            return u.iVal
        if vt == VT_UI2:
            return u.uiVal
        if vt in (VT_I4, VT_INT):
            return u.lVal
        if vt in (VT_UI4, VT_UINT):
            return u.ulVal
        if vt == VT_I8:
            return u.llVal
        if vt == VT_UI8:
            return u.ullVal
        return None
    finally:
        _lib.PxVariantClear(ctypes.byref(var))


def _check(hr, what=""):
    if hr != 0:
        raise Error(hr & 0xFFFFFFFF, "%s failed with HRESULT 0x%08X" % (what, hr & 0xFFFFFFFF))


# What a parameter takes (PX_VALUE_*), as the member index states it.
VALUE_TYPES = ("any", "int", "uint", "bool", "text", "color", "keyword", "bytes", "real")
# The same, for an index that answers only how each parameter is converted (PX_CONV_*).
_CONVERSION_VALUES = {0: None, 1: "any", 2: "int", 3: "uint", 4: "bool", 5: "int", 6: "uint", 7: "color",
                      8: "color", 9: "keyword", 10: "text", 11: "int"}
_TYPED_VALUES = {"int": "int", "unsigned int": "uint", "long": "int", "text": "text"}


def _param_value(row, param, ptype):
    """(value type, default or None, lowest or None, highest or None) of a parameter."""
    if _HAVE_VALUES:
        vt, has_def, has_lo, has_hi = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32(), ctypes.c_int32()
        d, lo, hi = ctypes.c_double(), ctypes.c_double(), ctypes.c_double()
        if _lib.pxMemberParamValue(row, param, ctypes.byref(vt), ctypes.byref(has_def), ctypes.byref(d),
                                   ctypes.byref(has_lo), ctypes.byref(lo), ctypes.byref(has_hi),
                                   ctypes.byref(hi)) == 0:
            name = VALUE_TYPES[vt.value] if 0 <= vt.value < len(VALUE_TYPES) else "any"
            return (name, d.value if has_def.value else None, lo.value if has_lo.value else None,
                    hi.value if has_hi.value else None)
    conv, d = ctypes.c_int32(), ctypes.c_double()
    if _lib.pxMemberParamConversion(row, param, ctypes.byref(conv), ctypes.byref(d)) != 0:
        return ("any", None, None, None)
    name = _CONVERSION_VALUES.get(conv.value) or _TYPED_VALUES.get(ptype, "any")
    return (name, d.value if ptype == "optional" else None, None, None)


def _param_keywords(row, param):
    """[(word, value), ...] of a keyword parameter, in the conversion's
    order, as the library knows them; None for other parameters."""
    n = _lib.pxMemberParamKeywords(row, param, None, None, 0)
    if n <= 0:
        return None
    words, values = (ctypes.c_char_p * n)(), (ctypes.c_int32 * n)()
    _lib.pxMemberParamKeywords(row, param, words, values, n)
    return [(words[k].decode(), values[k]) for k in range(n)]


def _load_members():
    rows = []
    for i in range(_lib.pxMemberCount()):
        dispid_, name, kind, result, help_, n = (ctypes.c_int32(), ctypes.c_char_p(), ctypes.c_int32(),
                                                 ctypes.c_int32(), ctypes.c_char_p(), ctypes.c_uint32())
        _lib.pxMemberInfo(i, ctypes.byref(dispid_), ctypes.byref(name), ctypes.byref(kind),
                          ctypes.byref(result), ctypes.byref(help_), ctypes.byref(n))
        params, keywords, values = [], {}, {}
        for p in range(n.value):
            pname, ptype = ctypes.c_char_p(), ctypes.c_int32()
            _lib.pxMemberParam(i, p, ctypes.byref(pname), ctypes.byref(ptype))
            params.append((pname.value.decode(), _PARAM_TYPES[ptype.value]))
            values[params[-1][0]] = _param_value(i, p, params[-1][1])
            table = _param_keywords(i, p)
            if table:
                keywords[params[-1][0]] = table
        rows.append({
            "dispid": dispid_.value, "name": name.value.decode(), "kind": _KINDS[kind.value],
            "result": _RESULT_TYPES[result.value], "help": help_.value.decode(), "params": params,
            "keywords": keywords, "implemented": bool(_lib.pxMemberImplemented(i)), "values": values,
            "ranges": {k: v[2:] for k, v in values.items() if v[2] is not None or v[3] is not None},
        })
    return rows


_MEMBERS = _load_members()
_BY_NAME = {m["name"].lower(): m for m in _MEMBERS}


def members():
    """The member index: [(dispid, name, kind, params), ...] in DISPID order.

    kind is "method", "get" or "get/put"; params lists the parameter names.
    """
    return [(m["dispid"], m["name"], m["kind"], [p[0] for p in m["params"]]) for m in _MEMBERS]


def dispid(name):
    """The DISPID of a member name, in any letter case."""
    out = ctypes.c_int32()
    _check(_lib.pxGetIDsOfNames(name.encode("utf-8"), ctypes.byref(out)), "dispid(%r)" % name)
    return out.value


_ERROR_NAMES = ("none", "no image", "bad argument", "unsupported format", "decoder", "too large",
                "out of memory", "io", "network", "renderer", "internal", "time limit", "policy", "failed")


class LastError(collections.namedtuple("LastError", "code name text")):
    """Why the last member call on an object failed: ``code`` (a PX_ERR_*
    number, 0 after a call that succeeded), ``name`` ("none", "no image",
    "bad argument", ...) and ``text`` (the reason, "" after success). False
    after success."""

    __slots__ = ()

    def __bool__(self):
        return self.code != 0


def _error_name(code):
    return _ERROR_NAMES[code] if 0 <= code < len(_ERROR_NAMES) else "error %d" % code


def set_option(name, value):
    """Sets a process-wide option ("policy", "formats", "threads", ...); it wins
    over the environment variable PIXAVON_<NAME>. ValueError when the option
    refuses the name or the value."""
    hr = _lib.pxSetOption(str(name).encode("utf-8"), str(value).encode("utf-8"))
    if hr != 0:
        raise ValueError("pixavon: option %r refuses the value %r" % (name, value))


def get_option(name):
    """The value of a process-wide option (set here, else from the
    environment), or None when it is not set."""
    key = str(name).encode("utf-8")
    n = _lib.pxGetOption(key, None, 0)
    if n < 0:
        return None
    buf = ctypes.create_string_buffer(n + 1)
    _lib.pxGetOption(key, buf, n + 1)
    return buf.value.decode("utf-8", "replace")


class _RequiredType:
    """Shown as the default of a required parameter that follows an optional one."""

    def __repr__(self):
        return "<required>"


_Required = _RequiredType()


def _signature(m):
    params = [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)]
    seen_optional = False
    for name, kind in m["params"]:
        if kind == "optional":
            seen_optional = True
            default = Missing
        else:
            default = _Required if seen_optional else inspect.Parameter.empty
        params.append(inspect.Parameter(name, inspect.Parameter.POSITIONAL_OR_KEYWORD, default=default))
    return inspect.Signature(params)


def keyword_lines(table, indent):
    """Help lines for a keyword parameter: its words with their numbers, then
    one line a word saying what it does (also used by scripts/gen-reference)."""
    lines = [indent + "a word or its number: " + ", ".join("%s = %d" % wv for wv in table)]
    name = _meanings.table_name(w for w, _ in table)
    for word, value in table:
        text = _meanings.meaning(name, word) if name else ""
        if text:
            lines.append("%s  %s (%d): %s" % (indent, word, value, text))
    return lines


def _doc(m):
    lines = [m["help"], ""]
    lines.append("DISPID %d, %s, result: %s" % (m["dispid"], m["kind"], m["result"]))
    if m["params"]:
        lines.append("Parameters:")
        for name, kind in m["params"]:
            if kind == "optional":
                default = _DEFAULTS.get((m["name"], name))
                lines.append("  %s (optional; default %s)" % (
                    name, default if default else "the member's own, when left out or pixavon.Missing"))
            else:
                lines.append("  %s (%s, required)" % (name, kind))
            table = m["keywords"].get(name)
            if table:
                lines += keyword_lines(table, "      ")
    if not m["implemented"]:
        lines.append("(not available in this build)")
    return "\n".join(lines)


def _make_method(m):
    def member(self, *args, **kwargs):
        return self._invoke(m, _DISPATCH_METHOD, list(args), kwargs)

    member.__name__ = m["name"]
    member.__qualname__ = "Imaging." + m["name"]
    member.__doc__ = _doc(m)
    member.__signature__ = _signature(m)
    return member


# Results that mean "failed" (with raise_errors=True they raise when the
# object recorded a reason, or always for a False of an action).
def _is_failure(value):
    return value is False or value == 0 or value == "" or value == b""


def _is_question(name):
    return name.startswith(("Is", "Has", "GetIs", "GetHas"))


class _Owner:
    """Owns one native object: released exactly once, when the Imaging is
    closed or collected, and never while a call on it is running (a close
    during a call on another thread waits for the call's end)."""

    __slots__ = ("ptr", "busy", "closed", "lock")

    def __init__(self, ptr):
        self.ptr = ptr
        self.busy = 0
        self.closed = False
        self.lock = threading.Lock()

    def acquire(self):
        with self.lock:
            if self.closed or not self.ptr:
                raise Error(E_POINTER, "the object is closed")
            self.busy += 1
            return self.ptr

    def done(self):
        with self.lock:
            self.busy -= 1
            ptr = self.ptr if self.closed and self.busy == 0 else None
            if ptr:
                self.ptr = None
        if ptr:
            _lib.pxRelease(ptr)

    def close(self):
        with self.lock:
            self.closed = True
            ptr = self.ptr if self.busy == 0 else None
            if ptr:
                self.ptr = None
        if ptr:
            _lib.pxRelease(ptr)

    def __del__(self):
        try:
            self.close()
        except Exception:  # pragma: no cover - interpreter shutdown
            pass


class _Borrow:
    """``with img._borrow() as handle``: the native object, kept alive for the block."""

    __slots__ = ("owner", "ptr")

    def __init__(self, owner):
        self.owner = owner

    def __enter__(self):
        if self.owner is None:
            raise Error(E_POINTER, "the object is closed")
        self.ptr = self.owner.acquire()
        return self.ptr

    def __exit__(self, *exc):
        self.owner.done()


def _param_error(member, text, hresult=DISP_E_BADPARAMCOUNT):
    return ArgumentError("%s: %s" % (member["name"], text), member=member["name"], hresult=hresult)


def _bind_arguments(member, args, kwargs):
    """Checks a call against the member's parameters as Python checks a
    function's: at most as many arguments as parameters, each name one of
    the parameters (any letter case), none given twice, the required ones
    present. Answers {parameter name: value} of what was given."""
    params = member["params"]
    names = [p[0] for p in params]
    if len(args) > len(params):
        raise _param_error(member, "takes at most %d argument%s (%d given)" % (
            len(params), "" if len(params) == 1 else "s", len(args)))
    given = dict(zip(names, args))
    lower = {n.lower(): n for n in names}
    for key, value in kwargs.items():
        name = lower.get(key.lower())
        if name is None:
            raise _param_error(member, "has no parameter named %r; its parameters are %s" % (
                key, ", ".join(names) or "none"), DISP_E_UNKNOWNNAME)
        if name in given:
            raise _param_error(member, "got more than one value for %s" % name)
        given[name] = value
    for name, kind in params:
        if kind != "optional" and name not in given:
            raise _param_error(member, "the argument %s is missing" % name)
    return given


_NUMERIC_PARAMS = ("int", "unsigned int", "long")


def _check_types(member, given):
    """A value the interface cannot take for a typed parameter: a number
    parameter takes numbers, a text parameter texts and paths."""
    kinds = dict(member["params"])
    for name, value in given.items():
        kind = kinds[name]
        if value is Missing or isinstance(value, Variant):
            continue
        if kind in _NUMERIC_PARAMS and not isinstance(value, (int, float)):
            raise _param_error(member, "%s takes a number, not %s" % (name, type(value).__name__), DISP_E_TYPEMISMATCH)
        if not _passable(value):
            raise _param_error(member, "%s cannot take %s" % (name, type(value).__name__), DISP_E_TYPEMISMATCH)


def _passable(value):
    return value is None or isinstance(value, (bool, int, float, str, bytes, bytearray, memoryview,
                                               os.PathLike)) or _is_reader(value) or _is_buffer(value)


_STATUS_WHY = {DISP_E_BADPARAMCOUNT: "the number of arguments is wrong",
               DISP_E_TYPEMISMATCH: "an argument has a type the member cannot take",
               DISP_E_UNKNOWNNAME: "a parameter name is unknown",
               DISP_E_PARAMNOTFOUND: "a required argument is missing"}


def _status_error(name, hr):
    hr &= 0xFFFFFFFF
    text = "%s failed with HRESULT 0x%08X" % (name, hr)
    if hr in _STATUS_WHY:
        return ArgumentError("%s (%s)" % (text, _STATUS_WHY[hr]), member=name, hresult=hr)
    return Error(text, member=name, hresult=hr)


def _given_file(member, given):
    for key, value in given.items():
        if key.lower() in ("strfile", "strpath") and isinstance(value, (str, os.PathLike)):
            return os.fspath(value)
    return None


class Imaging:
    """A Pixavon Imaging object: one working image and its settings.

    Imaging(raise_errors=True) raises instead of answering a failure value:
    pixavon.NotFoundError (a FileNotFoundError) for a missing input file,
    pixavon.BadArgumentError (a ValueError) for a negative size, an unknown
    keyword word or a value out of range, and the pixavon.Error subclass of
    the failure's reason otherwise. The default keeps the interface's answers
    (False, 0, "" or b"") and the reason in ``last_error``. A call the
    interface refuses (an unknown parameter name, too many arguments, a wrong
    type) raises pixavon.ArgumentError, a TypeError, in both modes.

    ``img.clone()``, ``copy.copy(img)`` and ``copy.deepcopy(img)`` give an
    independent object with the image and every setting; an Imaging pickles
    (its image as a serialized stream, with its settings).
    """

    def __init__(self, progid="Pixavon.Imaging", raise_errors=False):
        handle = ctypes.c_void_p()
        hr = _lib.pxCreateInstance(str(progid).encode("utf-8"), None, ctypes.byref(handle))
        if hr != 0:
            raise Error("CreateObject(%r) failed with HRESULT 0x%08X" % (progid, hr & 0xFFFFFFFF),
                        member="CreateObject", hresult=hr)
        self._adopt(handle.value, raise_errors)

    def _adopt(self, ptr, raise_errors):
        object.__setattr__(self, "_owner", _Owner(ptr))
        object.__setattr__(self, "_raise_errors", bool(raise_errors))

    @property
    def _handle(self):
        owner = self.__dict__.get("_owner")
        return owner.ptr if owner is not None and not owner.closed else None

    def _borrow(self):
        return _Borrow(self.__dict__.get("_owner"))

    @property
    def closed(self):
        """Whether close() ended the object."""
        return self._handle is None

    def close(self):
        """Releases the native object now (also done when the Imaging is
        collected); later calls raise pixavon.Error. Closing twice is fine."""
        owner = self.__dict__.get("_owner")
        if owner is not None:
            owner.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _call(self, function, *args):
        with self._borrow() as h:
            return function(h, *args)

    def _failure(self, what, hr=0, path=None):
        """The exception of a failed extra, of the class of its reason."""
        err = self.last_error
        text = "%s: %s" % (what, err.text) if err.text and not err.text.startswith(what) else err.text
        return _errors.for_code(err.code)(text or "%s failed" % what, member=what, file=path, hresult=hr,
                                          last_error=err)

    # Copies.
    def clone(self):
        """An independent copy: the working image with its metadata and every
        setting (formats, JPEG flags, pen, font, background, ...). Changing one
        leaves the other as it is."""
        copy_ = ctypes.c_void_p()
        with self._borrow() as h:
            hr = _lib.pxClone(h, ctypes.byref(copy_))
        if hr != 0:
            err = self.last_error
            raise _errors.for_code(err.code)(err.text or "clone failed with HRESULT 0x%08X" % (hr & 0xFFFFFFFF),
                                             member="clone", hresult=hr, last_error=err)
        new = type(self).__new__(type(self))
        new._adopt(copy_.value, self._raise_errors)
        return new

    def __copy__(self):
        return self.clone()

    def __deepcopy__(self, memo):
        return self.clone()

    def __reduce__(self):
        return (_unpickle, (_state(self), self._raise_errors))

    # Streams in every form.
    def save_to(self, file, format=Missing, **kwargs):
        """Writes the working image encoded in `format` (a word such as "PNG"
        or its number; left out: the output format) to a binary file object
        (anything with write()); further keyword arguments go to
        SaveToStream. True when written; False (or, with raise_errors, an
        exception) when encoding failed."""
        data = self.SaveToStream(format, **kwargs)
        if not data:
            return False
        file.write(data)
        return True

    def load_from(self, file, **kwargs):
        """Loads the working image from a binary file object (read to its
        end), bytes, bytearray or a memoryview; keyword arguments go to
        LoadFromStream."""
        return self.LoadFromStream(stream_bytes(file, "load_from: the file"), **kwargs)

    @property
    def last_error(self):
        """Why the last member call failed: LastError(code, name, text)."""
        text = ctypes.c_char_p()
        with self._borrow() as h:
            code = _lib.pxLastError(h, ctypes.byref(text))
        return LastError(code, _error_name(code), (text.value or b"").decode("utf-8", "replace"))

    def _check_arguments(self, member, given):
        """With raise_errors: refuses what can never succeed before the call."""
        kinds = dict(member["params"])
        for name, value in given.items():
            accepted = _ACCEPTED.get(member["values"][name][0])
            if accepted is not None and value is not None and value is not Missing and \
                    not isinstance(value, Variant) and not accepted(value):
                raise _param_error(member, "%s takes %s, not %s" % (
                    name, _ACCEPTED_TEXT[member["values"][name][0]], type(value).__name__), DISP_E_TYPEMISMATCH)
            table = member["keywords"].get(name)
            if table is not None and isinstance(value, str):
                if not any(w.lower() == value.lower() for w, _ in table) and not _extended_format_word(table):
                    raise BadArgumentError("%s: %s does not know the word %r; it takes %s" % (
                        member["name"], name, value, ", ".join(w for w, _ in table)), member=member["name"],
                        code=_errors.PX_ERR_BAD_ARGUMENT)
                continue
            if isinstance(value, bool) or not isinstance(value, (int, float)):
                continue
            rng = member["ranges"].get(name)
            if rng is not None:
                lo, hi = rng
                if (lo is not None and value < lo) or (hi is not None and value > hi):
                    if lo is None:
                        allowed = "at most %s" % _bound(hi)
                    elif hi is None:
                        allowed = "at least %s" % _bound(lo)
                    else:
                        allowed = "from %s to %s" % (_bound(lo), _bound(hi))
                    raise BadArgumentError("%s: %s must be %s (%r given)" % (
                        member["name"], name, allowed, value), member=member["name"],
                        code=_errors.PX_ERR_BAD_ARGUMENT)
            if isinstance(value, int) and value < 0 and (kinds[name] == "unsigned int" or name in _SIZE_PARAMS):
                raise BadArgumentError("%s: %s must not be negative (%d given)" % (member["name"], name, value),
                                       member=member["name"], code=_errors.PX_ERR_BAD_ARGUMENT)

    def _raise_failure(self, member, given, value):
        err = self.last_error
        if not err and not (value is False and member["result"] == "bool" and member["kind"] == "method"
                            and not _is_question(member["name"])):
            return
        path = _given_file(member, given)
        reason = err.text or "%s answered %r" % (member["name"], value)
        if path is not None and member["kind"] == "method" and not member["name"].startswith("Save") and \
                err.code in (_errors.PX_ERR_NONE, _errors.PX_ERR_IO, _errors.PX_ERR_FAILED) and \
                not os.path.exists(path):
            raise NotFoundError("%s: no such file" % member["name"], member=member["name"], code=err.code,
                                file=path, last_error=err)
        raise _errors.for_code(err.code)(reason, member=member["name"], code=err.code, file=path, last_error=err)

    def _invoke(self, member, flags, args, kwargs):
        given = _bind_arguments(member, args, kwargs) if member["kind"] == "method" else {}
        if given:
            _check_types(member, given)
        if self._raise_errors and given:
            self._check_arguments(member, given)
        names = list(kwargs.keys())
        values = list(args) + [kwargs[k] for k in names]
        built = _Args(values)
        name_array = (ctypes.c_char_p * max(1, len(names)))(*[n.encode() for n in names])
        result = _PxVariant()
        try:
            with self._borrow() as h:
                hr = _lib.pxInvoke(h, member["dispid"], flags, built.array, len(values),
                                   name_array if names else None, len(names), ctypes.byref(result))
        finally:
            built.free()
        if hr != 0:
            _lib.PxVariantClear(ctypes.byref(result))
            raise _status_error(member["name"], hr)
        value = _result(result)
        if self._raise_errors and flags != _DISPATCH_PROPERTYPUT and _is_failure(value):
            self._raise_failure(member, given, value)
        return value

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        m = _BY_NAME.get(name.lower())
        if m is None:
            raise AttributeError("%r object has no attribute %r" % (type(self).__name__, name))
        if m["kind"] == "method":
            return getattr(self, m["name"])
        return self._invoke(m, _DISPATCH_PROPERTYGET, [], {})

    def __setattr__(self, name, value):
        m = _BY_NAME.get(name.lower())
        if m is None:
            raise AttributeError("%s is not a member" % name)
        if m["kind"] != "get/put":
            raise AttributeError("%s cannot be set" % name)
        self._invoke(m, _DISPATCH_PROPERTYPUT, [value], {})

    # Requests outside the member index.
    def draft(self, width=0, height=0):
        """Asks the next load (file, bytes, Base64 or URL) to decode a JPEG at
        the smallest of the scales 1/1, 1/2, 1/4 and 1/8 that still leaves the
        image at least `width` wide and `height` high (0 for one side: any; 0
        for both: a full decode), as a thumbnail
        or a small result needs no more. The request serves that one load and
        is then forgotten; other formats load in full. The pixels differ
        slightly from a full decode followed by a resize. True when recorded;
        ValueError for a negative or too large size."""
        for name, value in (("width", width), ("height", height)):
            if isinstance(value, bool) or not isinstance(value, int):
                raise TypeError("draft: %s must be a whole number, not %r" % (name, value))
            if not 0 <= value <= 0xFFFFFFFF:
                raise ValueError("draft: %s must be from 0 to 4294967295 (%d given)" % (name, value))
        hr = self._call(_lib.pxDraft, width, height)
        if hr != 0:
            raise Error(hr & 0xFFFFFFFF, "draft failed with HRESULT 0x%08X" % (hr & 0xFFFFFFFF))
        return True

    def auto_orient(self):
        """Turns and mirrors the working image as its EXIF orientation (1-8)
        says, so that it shows upright, and sets the tag to 1 (also in the
        Exif block that JPEG and PNG output carry). True when done, also when
        there is no tag; False without an image, with the reason in
        ``last_error`` (raise_errors=True raises pixavon.Error instead)."""
        if self._call(_lib.pxAutoOrient):
            return True
        if self._raise_errors:
            raise self._failure("auto_orient")
        return False

    def file_auto_orient(self, path, save_as=None):
        """Turns a whole image file upright as its EXIF orientation says and
        sets the tag to 1, writing to `save_as` or, without it, over `path`.
        A JPEG is turned without decoding, so without loss (partial blocks at
        the right and bottom edges are trimmed); a JPEG without a tag is left
        as it is (copied to `save_as`); other formats are decoded, turned and
        written again. The working image is not touched. True when done; False
        with the reason in ``last_error`` (raise_errors=True raises
        FileNotFoundError for a missing file, pixavon.Error otherwise)."""
        source = os.fsencode(os.fspath(path))
        target = os.fsencode(os.fspath(save_as)) if save_as is not None else None
        if self._call(_lib.pxFileAutoOrient, source, target):
            return True
        if self._raise_errors:
            if not os.path.exists(source):
                raise NotFoundError("file_auto_orient: no such file", member="file_auto_orient",
                                    code=_errors.PX_ERR_IO, file=os.fspath(path), last_error=self.last_error)
            raise self._failure("file_auto_orient", path=os.fspath(path))
        return False

    # Pixels without an encoded file.
    def to_bytes(self):
        """The working image's pixels as bytes without numpy: R G B (24-bit
        image) or R G B A (32-bit) for each pixel, rows from the top, each
        row Width x 3 or x 4 bytes with no padding."""
        width, height = self.Width, self.Height
        if not width or not height:
            raise _errors.NoImageError("to_bytes: no image is loaded", member="to_bytes",
                                       code=_errors.PX_ERR_NO_IMAGE)
        channels = 4 if self.BitsPerPixel == 32 else 3
        out = ctypes.create_string_buffer(width * height * channels)
        hr = self._call(_lib.pxGetPixels, out, width * channels, channels)
        if hr != 0:
            raise self._failure("to_bytes", hr)
        return out.raw

    def to_numpy(self):
        """The working image as a numpy array of H x W x 3 (24-bit image) or
        H x W x 4 (32-bit) uint8, RGB(A), rows from the top."""
        import numpy
        width, height = self.Width, self.Height
        if not width or not height:
            raise _errors.NoImageError("to_numpy: no image is loaded", member="to_numpy",
                                       code=_errors.PX_ERR_NO_IMAGE)
        channels = 4 if self.BitsPerPixel == 32 else 3
        out = numpy.empty((height, width, channels), dtype=numpy.uint8)
        hr = self._call(_lib.pxGetPixels, out.ctypes.data, out.strides[0], channels)
        if hr != 0:
            raise self._failure("to_numpy", hr)
        return out

    def set_pixels(self, array):
        """Replaces the working image with an H x W x 3 or x 4 (or H x W gray)
        uint8 array, RGB(A), rows from the top."""
        import numpy
        a = numpy.asarray(array)
        if a.dtype != numpy.uint8:
            raise TypeError("pixavon: pixels must be uint8, not %s" % a.dtype)
        if a.ndim == 2:
            a = numpy.repeat(a[:, :, None], 3, axis=2)
        if a.ndim != 3 or a.shape[2] not in (3, 4):
            raise ValueError("pixavon: pixels must be H x W, H x W x 3 or H x W x 4, not %r" % (a.shape,))
        if a.strides[1] != a.shape[2] or a.strides[2] != 1:
            a = numpy.ascontiguousarray(a)
        hr = self._call(_lib.pxSetPixels, a.shape[1], a.shape[0], a.shape[2], a.ctypes.data, a.strides[0])
        if hr != 0:
            raise self._failure("set_pixels", hr)

    def to_pil(self):
        """The working image as a PIL image (RGB or RGBA)."""
        from PIL import Image
        a = self.to_numpy()
        return Image.fromarray(a, "RGBA" if a.shape[2] == 4 else "RGB")


def _extended_format_word(table):
    """Whether a word the format table lacks may still be a format: with the
    option formats=extended the conversion knows more formats than the
    table lists, so the library decides."""
    return _meanings.table_name(w for w, _ in table) == "Format" and get_option("formats") == "extended"


# What each kind of parameter takes in raising mode (the default object
# leaves other values to the member, which reads them as its default).
def _number(v):
    return isinstance(v, (int, float))


_ACCEPTED = {
    "int": _number, "uint": _number, "real": _number, "bool": _number,
    "color": lambda v: isinstance(v, (int, str)),
    "keyword": lambda v: isinstance(v, (int, str)),
    "text": lambda v: isinstance(v, (str, os.PathLike)),
    "bytes": lambda v: isinstance(v, (bytes, bytearray, memoryview)) or _is_reader(v) or _is_buffer(v),
}
_ACCEPTED_TEXT = {"int": "a whole number", "uint": "a whole number", "real": "a number", "bool": "True or False",
                  "color": "a colour (0x00BBGGRR or an HTML colour text)", "keyword": "a word or its number",
                  "text": "a text", "bytes": "bytes, a buffer or a binary file object"}

# Optional parameters that are sizes: negative ones never succeed.
_SIZE_PARAMS = {"nWidth", "nHeight"}

def _make_property(m):
    def get(self):
        return self._invoke(m, _DISPATCH_PROPERTYGET, [], {})

    def put(self, value):
        self._invoke(m, _DISPATCH_PROPERTYPUT, [value], {})

    get.__name__ = m["name"]
    return property(get, put if m["kind"] == "get/put" else None, None,
                    "%s\n\n%s property (DISPID %d): %s" % (m["help"], m["kind"], m["dispid"], m["result"]))


# The members are attributes of the class: methods, and properties that
# dir() and help() show (a name in another letter case still reaches its
# member through __getattr__).
for _m in _MEMBERS:
    if _m["kind"] == "method":
        setattr(Imaging, _m["name"], _make_method(_m))
    elif not _m["params"] or _m["kind"] == "get/put":
        setattr(Imaging, _m["name"], _make_property(_m))


def _bound(value):
    return "%g" % value if value is not None else "any"


# Settings an Imaging pickles with its image: the properties that can be
# set, then those that methods set.
_PICKLED_PROPERTIES = [m["name"] for m in _MEMBERS if m["kind"] == "get/put"]


def _state(img):
    with img._borrow():
        pass  # refuses a closed object
    image = img.Serialize() if img.Width else b""
    return {
        "image": image,
        "format_default": img.FormatDefault,
        "format": img.Format,
        "background": (img.BackgroundColor, img.BackgroundOpacity),
        "transparency": (img.IsTransparent, img.Transparency),
        "properties": {name: getattr(img, name) for name in _PICKLED_PROPERTIES},
    }


def _unpickle(state, raise_errors):
    img = Imaging(raise_errors=False)
    if state["image"]:
        img.Deserialize(state["image"])
    img.SetFormatDefault(state["format_default"])
    if state["image"]:
        img.SetFormat(state["format"])
    img.SetBackgroundColor(*state["background"])
    transparent, color = state.get("transparency", (False, 0xFFFFFF))
    if transparent and img.IsTransparent and img.Transparency != color:
        img.SetTransparency(1, color)  # a 32-bit image stays as it is; only the colour is stored
    fresh = Imaging()
    for name, value in state["properties"].items():
        if getattr(fresh, name) != value:  # a put may clamp (FontSize 0 gives 1): only what was changed
            setattr(img, name, value)
    object.__setattr__(img, "_raise_errors", bool(raise_errors))
    return img


def from_numpy(array, **kwargs):
    """A new Imaging holding an H x W x 3 or x 4 (or H x W gray) uint8 array
    (RGB(A), rows from the top); keyword arguments go to Imaging()."""
    img = Imaging(**kwargs)
    img.set_pixels(array)
    return img


def from_pil(image, **kwargs):
    """A new Imaging holding a PIL image (converted to RGB or RGBA)."""
    import numpy
    if image.mode not in ("RGB", "RGBA"):
        image = image.convert("RGBA" if "A" in image.mode or "transparency" in image.info else "RGB")
    return from_numpy(numpy.asarray(image), **kwargs)


def CreateObject(progid="Pixavon.Imaging"):
    """Makes an object by its ProgID ("Pixavon.Imaging" or "Pixavon.Imaging.1")."""
    return Imaging(progid)
