"""Types of the Pixavon Imaging package (written by scripts/gen-stubs from the
member index; a test checks that it is current)."""
# flake8: noqa
import os
from typing import Any, Callable, Dict, Iterable, List, Literal, NamedTuple, Optional, Protocol, Tuple, Union

from ._errors import Error as Error


class _Reader(Protocol):
    def read(self, size: int = ..., /) -> bytes: ...


class _Writer(Protocol):
    def write(self, data: bytes, /) -> Any: ...


class _MissingType: ...


Missing: _MissingType


class Variant:
    vt: int
    value: Any
    def __init__(self, vt: int, value: Any = ..., lower_bound: int = ..., dims: Optional[Tuple[int, ...]] = ...) -> None: ...


# What parameters take: a stream is bytes, bytearray, a contiguous memoryview
# or a binary file object; a path a text or an os.PathLike; a colour a
# number 0x00BBGGRR or an HTML colour text; a flag True/False or a number.
_Stream = Union[bytes, bytearray, memoryview, _Reader, Variant]
_Path = Union[str, "os.PathLike[str]", Variant]
_Text = Union[str, Variant]
_Color = Union[int, str, Variant]
_Flag = Union[bool, int, Variant]
_Int = Union[int, Variant]
_Real = Union[float, Variant]
_Omit = _MissingType


class LastError(NamedTuple):
    code: int
    name: str
    text: str


__version__: str

VT_EMPTY: int
VT_NULL: int
VT_I2: int
VT_I4: int
VT_R4: int
VT_R8: int
VT_CY: int
VT_DATE: int
VT_BSTR: int
VT_ERROR: int
VT_BOOL: int
VT_DECIMAL: int
VT_I1: int
VT_UI1: int
VT_UI2: int
VT_UI4: int
VT_I8: int
VT_UI8: int
VT_INT: int
VT_UINT: int
VT_ARRAY: int
VT_BYREF: int
S_OK: int
E_POINTER: int
E_OUTOFMEMORY: int
CLASS_E_NOAGGREGATION: int
DISP_E_MEMBERNOTFOUND: int
DISP_E_PARAMNOTFOUND: int
DISP_E_TYPEMISMATCH: int
DISP_E_UNKNOWNNAME: int
DISP_E_BADPARAMCOUNT: int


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
    (its image as a serialized stream, with its settings)."""

    def __init__(self, progid: str = ..., raise_errors: bool = ...) -> None: ...
    @property
    def closed(self) -> bool: ...
    def close(self) -> None: ...
    def __enter__(self) -> "Imaging": ...
    def __exit__(self, *exc: Any) -> None: ...
    def clone(self) -> "Imaging":
        """An independent copy: the working image with its metadata and every setting."""
    def __copy__(self) -> "Imaging": ...
    def __deepcopy__(self, memo: Any) -> "Imaging": ...
    def save_to(self, file: _Writer, format: Union[int, str, _Omit] = ..., **kwargs: Any) -> bool:
        """Writes the working image encoded in `format` to a binary file object."""
    def load_from(self, file: _Stream, **kwargs: Any) -> bool:
        """Loads the working image from a binary file object, bytes, bytearray or a memoryview."""
    @property
    def last_error(self) -> LastError:
        """Why the last member call failed: LastError(code, name, text)."""
    def draft(self, width: int = ..., height: int = ...) -> bool:
        """Lets the next load decode a JPEG at 1/2, 1/4 or 1/8 of its size when that still covers width x height."""
    def auto_orient(self) -> bool:
        """Turns the working image upright from its EXIF orientation."""
    def file_auto_orient(self, path: Union[str, "os.PathLike[str]"], save_as: Optional[Union[str, "os.PathLike[str]"]] = ...) -> bool:
        """Turns a whole image file upright from its EXIF orientation."""
    def to_bytes(self) -> bytes:
        """The pixels as R G B (24-bit) or R G B A (32-bit) bytes, rows from the top."""
    def to_numpy(self) -> Any:
        """The pixels as an H x W x 3 or x 4 uint8 numpy array, RGB(A), rows from the top."""
    def set_pixels(self, array: Any) -> None:
        """Replaces the working image with an H x W (x 3 or x 4) uint8 array."""
    def to_pil(self) -> Any:
        """The working image as a PIL image (RGB or RGBA)."""
    def Straighten(self, nDegrees: _Real, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Straightens the image with the specified number of degrees (with a maximum of 45 degrees) with high precision and quality to align the horizon of an image. Use this method for horizon correction."""
    def Create(self, nWidth: _Int, nHeight: _Int, bTransparency: Union[_Flag, _Omit] = True, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> bool:
        """Creates a new image with the specified width and height."""
    def Deserialize(self, pStream: _Stream) -> bool:
        """Deserializes a memory stream to the bitmap. If no image is currently loaded, a new image is created."""
    def LoadFromBase64(self, strBase64: _Text, nPage: Union[_Int, _Omit] = 0, bWebFilter: Union[_Flag, _Omit] = False, bTransparency: Union[_Flag, _Omit] = False) -> bool:
        """Loads an image from a base64 encoded string."""
    def LoadFromFile(self, strFile: _Path, nPage: Union[_Int, _Omit] = 0, bWebFilter: Union[_Flag, _Omit] = False, bTransparency: Union[_Flag, _Omit] = False) -> bool:
        """Loads the specified image file in memory."""
    def LoadFromSerializedStream(self, pStream: _Stream) -> bool:
        """Loads an image from a serialized memory stream."""
    def LoadFromStream(self, pStream: _Stream, nPage: Union[_Int, _Omit] = 0, bWebFilter: Union[_Flag, _Omit] = False, bTransparency: Union[_Flag, _Omit] = False) -> bool:
        """Loads an image from a memory stream."""
    def LoadFromURL(self, strURL: _Text, nPage: Union[_Int, _Omit] = 0, bWebFilter: Union[_Flag, _Omit] = False, bTransparency: Union[_Flag, _Omit] = False) -> bool:
        """Loads the specified image file from the specified URL in memory."""
    def Reset(self) -> None:
        """Clears the working image and returns all of its settings to their default values."""
    def SaveToBase64(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0, nBPP: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> str:
        """Returns a memory stream for the current image."""
    def SaveToFile(self, strFile: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0, nBPP: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Saves the current working image to a file using the specified path. If no path is specified and the LoadFile method is used to load the current image, the image is saved to its original path."""
    def SaveToStream(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0, nBPP: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bytes:
        """Returns a memory stream for the current image."""
    def Serialize(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bytes:
        """Serializes the current bitmap to a memory stream."""
    def CaptchaCreate(self, strCaptcha: _Text) -> bool:
        """Creates a captcha for the specified captcha phrase. The image canvas will be cleared and replaced by the captcha. You can call this function directly without opening or creating an image first."""
    def CaptchaPhrase(self, nLength: Union[_Int, _Omit] = 5) -> str:
        """Creates a new captcha phrase with the specified string length."""
    def AdjustBrightness(self, nPercentage: _Int, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the brightness of the image by a certain amount."""
    def AdjustColorBalance(self, nCyanRed: _Int, nMagentaGreen: _Int, nYellowBlue: _Int, nTone: Union[Union[int, Literal["Shadows", "Midtones", "Highlights"], Variant], _Omit] = 1, bPreserveLuminosity: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the color balance of the shadows, midtones or highlights of the image."""
    def AdjustColorLevel(self, nMin: _Int, nMax: _Int, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjust the color level of the selected channel of the image."""
    def AdjustContrast(self, nPercentage: _Int, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the contrast of the image by a certain amount."""
    def AdjustGamma(self, nPercentage: _Int, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Performs gamma correction on the image by a certain amount."""
    def AdjustHue(self, nHue: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the hue of the image by a certain amount."""
    def AdjustHueSaturation(self, nHue: _Int, nSaturation: _Int, nLightness: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the hue, saturation and lightness of the image."""
    def AdjustLightness(self, nLightness: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the lightness of the image by a certain amount."""
    def AdjustRGB(self, nRed: _Int, nGreen: _Int, nBlue: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the red, green and blue channels of the image by a certain amount."""
    def AdjustSaturation(self, nSaturation: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the saturation of the image by a certain amount."""
    def GetColorFromCMYK(self, nC: _Int, nM: _Int, nY: _Int, nK: _Int) -> int:
        """Returns the color value for the given cyan, magenta, yellow and black percentages."""
    def GetColorFromHTML(self, strColor: _Text) -> int:
        """Returns the color value for the given HTML color string."""
    def GetColorFromRGB(self, nR: _Int, nG: _Int, nB: _Int) -> int:
        """Returns the color value for the given red, green and blue values."""
    def AutoColorEnhance(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Automatically enhances the colors of the image."""
    def AutoColorLevel(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Automatically adjust the color level of the image."""
    def AutoContrast(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Automatically adjust the contrast of the image."""
    def Channel(self, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Retrieves a specific channel of the image."""
    def ColorOverlay(self, nColor: _Color, nOpacity: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a color overlay on the image."""
    def ColorTone(self, nColor: _Color, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a color tone effect to the image."""
    def Desaturate(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Removes all color saturation from the image."""
    def Dither(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Converts the image to a 1-bit monochrome image using the Floyd-Steinberg error diffusion algorithm."""
    def Grayscale(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Converts the image to grayscale by removing all color information."""
    def Invert(self, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Inverts all pixel data in the current image."""
    def RedEyeCorrection(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0, bAggressive: Union[_Flag, _Omit] = False) -> bool:
        """Removes red eyes from the image."""
    def Sepia(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a sepia effect to the image."""
    def Tint(self, nColor: _Color, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a tint effect to the image."""
    def DrawArc(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nAngleStart: _Int, nAngleSweep: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws an arc of an ellipse on the image."""
    def DrawArrow(self, nLeft: _Int, nTop: _Int, nRight: _Int, nBottom: _Int, nCapBegin: Union[Union[int, Literal["Default", "None", "Arrow", "Circle", "Diamond", "Square", "Point", "Round", "Triangle"], Variant], _Omit] = 1, nCapEnd: Union[Union[int, Literal["Default", "None", "Arrow", "Circle", "Diamond", "Square", "Point", "Round", "Triangle"], Variant], _Omit] = 2, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a line with a begin cap and an end cap (an arrow) on the image."""
    def DrawBackground(self, nColor: Union[_Color, _Omit] = -1, nOpacity: Union[_Int, _Omit] = -1, nOverlayOpacity: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Draws a background behind a transparent image."""
    def DrawBezier(self, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a cubic Bezier curve on the image."""
    def DrawCheckerboard(self, nSize: Union[_Int, _Omit] = 8, nColorLight: Union[_Color, _Omit] = -1, nColorDark: Union[_Color, _Omit] = -1, nOpacity: Union[_Int, _Omit] = 100, nOverlayOpacity: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Draws a checkboard background. The checkerboard is drawed on the background of the image. So the source image is layered over the checkerboard background."""
    def DrawCurve(self, strPoints: _Text, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nTension: Union[_Int, _Omit] = 10, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled closed curve with an outline through the given points on the image."""
    def DrawCurveBorder(self, strPoints: _Text, bClosed: Union[_Flag, _Omit] = False, nTension: Union[_Int, _Omit] = 10, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of an open or closed curve through the given points on the image."""
    def DrawCurveFilled(self, strPoints: _Text, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nTension: Union[_Int, _Omit] = 10, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled closed curve through the given points on the image."""
    def DrawCurveGradient(self, strPoints: _Text, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nTension: Union[_Int, _Omit] = 10, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a closed curve through the given points filled with a gradient on the image."""
    def DrawEllipse(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled ellipse with an outline on the image."""
    def DrawEllipseBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of an ellipse on the image."""
    def DrawEllipseFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled ellipse on the image."""
    def DrawEllipseGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws an ellipse filled with a gradient on the image."""
    def DrawFloodFill(self, nLeft: _Int, nTop: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bFillReplace: Union[_Flag, _Omit] = True, nFill: Union[Union[int, Literal["Over", "Toward"], Variant], _Omit] = 0, nTolerance: Union[_Int, _Omit] = 0, nStopColor: Union[_Color, _Omit] = 0, bDiagonal: Union[_Flag, _Omit] = False) -> bool:
        """Fills a region of the image beginning at the given position."""
    def DrawLine(self, nLeft: _Int, nTop: _Int, nRight: _Int, nBottom: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a line on the image."""
    def DrawPie(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nAngleStart: _Int, nAngleSweep: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled pie (wedge) of an ellipse with an outline on the image."""
    def DrawPieBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nAngleStart: _Int, nAngleSweep: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a pie (wedge) of an ellipse on the image."""
    def DrawPieFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nAngleStart: _Int, nAngleSweep: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled pie (wedge) of an ellipse on the image."""
    def DrawPieGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nAngleStart: _Int, nAngleSweep: _Int, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a pie (wedge) of an ellipse filled with a gradient on the image."""
    def DrawPixel(self, nLeft: _Int, nTop: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Draws a pixel with the given color and opacity on the image using interpolation."""
    def DrawPolygon(self, strPoints: _Text, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled polygon with an outline through the given points on the image."""
    def DrawPolygonBorder(self, strPoints: _Text, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a polygon through the given points on the image."""
    def DrawPolygonFilled(self, strPoints: _Text, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled polygon through the given points on the image."""
    def DrawPolygonGradient(self, strPoints: _Text, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a polygon through the given points filled with a gradient on the image."""
    def DrawRectangle(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled rectangle with an outline on the image."""
    def DrawRectangleBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a rectangle on the image."""
    def DrawRectangleFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100) -> bool:
        """Draws a filled rectangle on the image."""
    def DrawRectangleGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0) -> bool:
        """Draws a gradient rectangle on the image."""
    def DrawRectangleTransparent(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nOpacityBegin: Union[_Int, _Omit] = 0, nOpacityEnd: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Draws a gradient rectangle on the image."""
    def DrawRhombus(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled rhombus with an outline on the image."""
    def DrawRhombusBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a rhombus on the image."""
    def DrawRhombusFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled rhombus on the image."""
    def DrawRhombusGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a rhombus filled with a gradient on the image."""
    def DrawRoundRectangle(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nRadius: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled rectangle with round corners with an outline on the image."""
    def DrawRoundRectangleBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nRadius: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a rectangle with round corners on the image."""
    def DrawRoundRectangleFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nRadius: _Int, nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled rectangle with round corners on the image."""
    def DrawRoundRectangleGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nRadius: _Int, nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a rectangle with round corners filled with a gradient on the image."""
    def DrawTriangle(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nOrientation: Union[int, Literal["TopBottom", "BottomTop", "LeftRight", "RightLeft"], Variant], nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws a filled triangle with an outline on the image."""
    def DrawTriangleBorder(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nOrientation: Union[int, Literal["TopBottom", "BottomTop", "LeftRight", "RightLeft"], Variant], nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1) -> bool:
        """Draws the outline of a triangle on the image."""
    def DrawTriangleFilled(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nOrientation: Union[int, Literal["TopBottom", "BottomTop", "LeftRight", "RightLeft"], Variant], nFillColor: _Color, nFillOpacity: Union[_Int, _Omit] = 100, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a filled triangle on the image."""
    def DrawTriangleGradient(self, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, nOrientation: Union[int, Literal["TopBottom", "BottomTop", "LeftRight", "RightLeft"], Variant], nColorA: _Color, nColorB: _Color, nOpacityA: Union[_Int, _Omit] = 100, nOpacityB: Union[_Int, _Omit] = 100, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, bAntiAliasing: Union[_Flag, _Omit] = True) -> bool:
        """Draws a triangle filled with a gradient on the image."""
    def GetPixelColor(self, nLeft: _Int, nTop: _Int) -> int:
        """Returns the color of the pixel at the given position."""
    def LineTo(self, nLeft: _Int, nTop: _Int) -> bool:
        """Draws a line from the current cursor position to the given position and moves the cursor there."""
    def MoveTo(self, nLeft: _Int, nTop: _Int) -> bool:
        """Moves the drawing cursor to the given position."""
    def EffectBorder(self, nRadius: Union[_Int, _Omit] = 0, bKeepSize: Union[_Flag, _Omit] = False, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Draws a border around the image. The border is always a rectangle around the image."""
    def EffectButton(self, nSize: Union[_Int, _Omit] = 10, bSunken: Union[_Flag, _Omit] = False, bSmooth: Union[_Flag, _Omit] = True, nLightColor: Union[_Color, _Omit] = 16777215, nLightOpacity: Union[_Int, _Omit] = 85, nDarkColor: Union[_Color, _Omit] = 0, nDarkOpacity: Union[_Int, _Omit] = 85) -> bool:
        """Applies a button effect on the image."""
    def EffectColorOverlay(self, nColor: _Color, nOpacity: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a color overlay on the image."""
    def EffectInnerBevel(self, nSize: Union[_Int, _Omit] = 10, nSmoothness: Union[_Int, _Omit] = 10, bInvert: Union[_Flag, _Omit] = False, nLightOpacity: Union[_Int, _Omit] = 15, nDarkOpacity: Union[_Int, _Omit] = 65, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an inner bevel effect on the image."""
    def EffectInnerGlow(self, nSize: Union[_Int, _Omit] = 10, nColor: Union[_Color, _Omit] = 16777215, nOpacity: Union[_Int, _Omit] = 75, bCenter: Union[_Flag, _Omit] = False, bPrecise: Union[_Flag, _Omit] = False, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Creates an inner glow on the image canvas."""
    def EffectMask(self, nMaskColor: Union[_Color, _Omit] = 0, nMaskOpacity: Union[_Int, _Omit] = 100, nMask: Union[Union[int, Literal["Normal", "Invert", "Overlay"], Variant], _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Creates a mask of the image."""
    def EffectOuterGlow(self, nSize: Union[_Int, _Omit] = ..., nBlur: Union[_Int, _Omit] = ..., nColor: Union[_Color, _Omit] = ..., nOpacity: Union[_Int, _Omit] = ..., bKeepSize: Union[_Flag, _Omit] = False) -> bool:
        """Creates an outer glow behind the image canvas."""
    def EffectShadow(self, nSize: Union[_Int, _Omit] = ..., nBlur: Union[_Int, _Omit] = ..., nColor: Union[_Color, _Omit] = ..., nOpacity: Union[_Int, _Omit] = ..., nAngle: Union[_Int, _Omit] = 135, bKeepSize: Union[_Flag, _Omit] = False) -> bool:
        """Creates a shadow behind the image canvas."""
    def EffectSoftenBorder(self, nSize: Union[_Int, _Omit] = 10, nOpacity: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Softens the borders of the image."""
    def GetExif(self, strTag: _Text) -> str:
        """Returns the EXIF value for the specified tag (if available)."""
    def GetExifCameraMakerFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF camera maker of the given file (if available)."""
    def GetExifCameraModelFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF camera model of the given file (if available)."""
    def GetExifCompressedBitsPerPixelFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF compressed bits per pixel of the given file (if available)."""
    def GetExifCompressionFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF compression of the given file (if available)."""
    def GetExifCopyrightFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF copyright of the given file (if available)."""
    def GetExifDateTakenFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF date and time of capture of the given file (if available)."""
    def GetExifExposureBiasFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF exposure bias of the given file (if available)."""
    def GetExifExposureTimeFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF exposure time of the given file (if available)."""
    def GetExifFlashEnergyFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF flash energy of the given file (if available)."""
    def GetExifFlashModeFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF flash mode of the given file (if available)."""
    def GetExifFocalLengthFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF focal length of the given file (if available)."""
    def GetExifFromFile(self, strFile: _Path, strTag: _Text, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF value for the given tag of the given file (if available)."""
    def GetExifFromInfo(self, strTag: _Text) -> str:
        """Returns the EXIF value for the given tag of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    def GetExifFStopFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF F-stop (F number) of the given file (if available)."""
    def GetExifHorizontalResolutionFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF horizontal resolution of the given file (if available)."""
    def GetExifISOSpeedFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF ISO speed of the given file (if available)."""
    def GetExifLightSourceFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF light source of the given file (if available)."""
    def GetExifMaxApertureFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF maximum aperture of the given file (if available)."""
    def GetExifMeteringModeFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF metering mode of the given file (if available)."""
    def GetExifOrientationFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF orientation of the given file (if available)."""
    def GetExifProgramModeFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF exposure program mode of the given file (if available)."""
    def GetExifResolutionUnitFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF resolution unit of the given file (if available)."""
    def GetExifSubjectDistanceFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF subject distance of the given file (if available)."""
    def GetExifVersionFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF version of the given file (if available)."""
    def GetExifVerticalResolutionFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the EXIF vertical resolution of the given file (if available)."""
    @property
    def ExifCameraMaker(self) -> str:
        """Returns the EXIF camera maker of the current image (if available)."""
    @property
    def ExifCameraMakerFromInfo(self) -> str:
        """Returns the EXIF camera maker of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifCameraModel(self) -> str:
        """Returns the EXIF camera model of the current image (if available)."""
    @property
    def ExifCameraModelFromInfo(self) -> str:
        """Returns the EXIF camera model of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifCompressedBitsPerPixel(self) -> str:
        """Returns the EXIF compressed bits per pixel of the current image (if available)."""
    @property
    def ExifCompressedBitsPerPixelFromInfo(self) -> str:
        """Returns the EXIF compressed bits per pixel of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifCompression(self) -> str:
        """Returns the EXIF compression of the current image (if available)."""
    @property
    def ExifCompressionFromInfo(self) -> str:
        """Returns the EXIF compression of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifCopyright(self) -> str:
        """Returns the EXIF copyright of the current image (if available)."""
    @property
    def ExifCopyrightFromInfo(self) -> str:
        """Returns the EXIF copyright of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifDateTaken(self) -> str:
        """Returns the EXIF date and time of capture of the current image (if available)."""
    @property
    def ExifDateTakenFromInfo(self) -> str:
        """Returns the EXIF date and time of capture of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifExposureBias(self) -> str:
        """Returns the EXIF exposure bias of the current image (if available)."""
    @property
    def ExifExposureBiasFromInfo(self) -> str:
        """Returns the EXIF exposure bias of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifExposureTime(self) -> str:
        """Returns the EXIF exposure time of the current image (if available)."""
    @property
    def ExifExposureTimeFromInfo(self) -> str:
        """Returns the EXIF exposure time of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifFlashEnergy(self) -> str:
        """Returns the EXIF flash energy of the current image (if available)."""
    @property
    def ExifFlashEnergyFromInfo(self) -> str:
        """Returns the EXIF flash energy of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifFlashMode(self) -> str:
        """Returns the EXIF flash mode of the current image (if available)."""
    @property
    def ExifFlashModeFromInfo(self) -> str:
        """Returns the EXIF flash mode of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifFocalLength(self) -> str:
        """Returns the EXIF focal length of the current image (if available)."""
    @property
    def ExifFocalLengthFromInfo(self) -> str:
        """Returns the EXIF focal length of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifFStop(self) -> str:
        """Returns the EXIF F-stop (F number) of the current image (if available)."""
    @property
    def ExifFStopFromInfo(self) -> str:
        """Returns the EXIF F-stop (F number) of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifHorizontalResolution(self) -> str:
        """Returns the EXIF horizontal resolution of the current image (if available)."""
    @property
    def ExifHorizontalResolutionFromInfo(self) -> str:
        """Returns the EXIF horizontal resolution of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifISOSpeed(self) -> str:
        """Returns the EXIF ISO speed of the current image (if available)."""
    @property
    def ExifISOSpeedFromInfo(self) -> str:
        """Returns the EXIF ISO speed of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifLightSource(self) -> str:
        """Returns the EXIF light source of the current image (if available)."""
    @property
    def ExifLightSourceFromInfo(self) -> str:
        """Returns the EXIF light source of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifMaxAperture(self) -> str:
        """Returns the EXIF maximum aperture of the current image (if available)."""
    @property
    def ExifMaxApertureFromInfo(self) -> str:
        """Returns the EXIF maximum aperture of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifMeteringMode(self) -> str:
        """Returns the EXIF metering mode of the current image (if available)."""
    @property
    def ExifMeteringModeFromInfo(self) -> str:
        """Returns the EXIF metering mode of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifOrientation(self) -> str:
        """Returns the EXIF orientation of the current image (if available)."""
    @property
    def ExifOrientationFromInfo(self) -> str:
        """Returns the EXIF orientation of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifProgramMode(self) -> str:
        """Returns the EXIF exposure program mode of the current image (if available)."""
    @property
    def ExifProgramModeFromInfo(self) -> str:
        """Returns the EXIF exposure program mode of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifResolutionUnit(self) -> str:
        """Returns the EXIF resolution unit of the current image (if available)."""
    @property
    def ExifResolutionUnitFromInfo(self) -> str:
        """Returns the EXIF resolution unit of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifSubjectDistance(self) -> str:
        """Returns the EXIF subject distance of the current image (if available)."""
    @property
    def ExifSubjectDistanceFromInfo(self) -> str:
        """Returns the EXIF subject distance of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifVersion(self) -> str:
        """Returns the EXIF version of the current image (if available)."""
    @property
    def ExifVersionFromInfo(self) -> str:
        """Returns the EXIF version of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    @property
    def ExifVerticalResolution(self) -> str:
        """Returns the EXIF vertical resolution of the current image (if available)."""
    @property
    def ExifVerticalResolutionFromInfo(self) -> str:
        """Returns the EXIF vertical resolution of the file examined with GetInfoFromFile or GetInfoFromURL (if available)."""
    def FileConvert(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Converts an image file to another format."""
    def FileCrop(self, strFile: _Path, nLeft: _Int, nTop: _Int, nWidth: _Int, nHeight: _Int, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Crops the given image file to the given rectangle."""
    def FileExpand(self, strFile: _Path, nWidth: _Int, nHeight: _Int, nAnchor: Union[Union[int, Literal["Center", "TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"], Variant], _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Expands the given image file to the given width and height using the given image alignment."""
    def FileFlipHorizontal(self, strFile: _Path, bDisableLossless: Union[_Flag, _Omit] = False, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Flips the given image file horizontally along the vertical axis."""
    def FileFlipVertical(self, strFile: _Path, bDisableLossless: Union[_Flag, _Omit] = False, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Flips the given image file vertically along the horizontal axis."""
    def FileResize(self, strFile: _Path, nWidth: _Int, nHeight: _Int, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Resizes the specified image file."""
    def FileRotate(self, strFile: _Path, nDegrees: Union[_Real, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = -1, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Rotates the given image file by the given number of degrees."""
    def FileRotateLeft(self, strFile: _Path, bDisableLossless: Union[_Flag, _Omit] = False, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Performs a 90 degree counter clockwise rotation on the given image file."""
    def FileRotateRight(self, strFile: _Path, bDisableLossless: Union[_Flag, _Omit] = False, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Performs a 90 degree clockwise rotation on the given image file."""
    def FileShrink(self, strFile: _Path, nWidth: _Int, nHeight: _Int, nAnchor: Union[Union[int, Literal["Center", "TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"], Variant], _Omit] = 0, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Shrinks (crops) the specified file to the given width and height using the specified image alignment."""
    def FileThumbnail(self, strFile: _Path, nWidth: _Int, nHeight: Union[_Int, _Omit] = 0, nEffect: Union[Union[int, Literal["Default", "Skew3D", "Mirror", "Mirror3D"], Variant], _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, bWebFilter: Union[_Flag, _Omit] = ..., strSaveAs: Union[_Path, _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = ...) -> bool:
        """Resizes the specified image file to fit within the specified width and height while maintaining aspect ratio."""
    def GetFileExtensionFromFile(self, strFile: _Path) -> str:
        """Returns the extension (with its dot) of the given file path."""
    def GetFileExtensionFromFormat(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> str:
        """Returns the file extension of the given image format."""
    def GetFileFolderFromFile(self, strFile: _Path) -> str:
        """Returns the folder of the given file path."""
    def GetFileFromFormat(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> str:
        """Returns a unique file name for the specified format."""
    def GetFileNameFromFile(self, strFile: _Path) -> str:
        """Returns the file name without folder and extension of the given file path."""
    def GetFileWithoutFolderFromFile(self, strFile: _Path) -> str:
        """Returns the file name with extension but without folder of the given file path."""
    @property
    def FileExtension(self) -> str:
        """Returns the extension of the file the current image was loaded from."""
    @property
    def FileExtensionFromInfo(self) -> str:
        """Returns the extension of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def FileFolder(self) -> str:
        """Returns the folder of the file the current image was loaded from."""
    @property
    def FileFolderFromInfo(self) -> str:
        """Returns the folder of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def FileName(self) -> str:
        """Returns the file name without folder and extension of the file the current image was loaded from."""
    @property
    def FileNameFromInfo(self) -> str:
        """Returns the file name without folder and extension of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def FilePath(self) -> str:
        """Returns the path of the file the current image was loaded from."""
    @property
    def FilePathForWeb(self) -> str:
        """Returns the optimized path for the current loaded image."""
    @property
    def FilePathFromInfo(self) -> str:
        """Returns the path of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def FileWithoutFolder(self) -> str:
        """Returns the file name with extension but without folder of the file the current image was loaded from."""
    @property
    def FileWithoutFolderForWeb(self) -> str:
        """Returns the file with optimized extenstion for the current loaded image."""
    @property
    def FileWithoutFolderFromInfo(self) -> str:
        """Returns the file name with extension but without folder of the file examined with GetInfoFromFile or GetInfoFromURL."""
    def FilterBlinds(self, nSize: _Int, bVertical: _Flag, bInvert: _Flag, nColor: _Color, nOpacity: Union[_Int, _Omit] = 100, bAlphaBlending: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a blinds effect to the image."""
    def FilterBlurAverage(self, nAmount: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an average blur effect on the image."""
    def FilterBlurGaussian(self, nHorizontal: _Int, nVertical: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a gaussian blur effect on the image."""
    def FilterBlurRadial(self, nAngle: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a radial blur effect on the image."""
    def FilterBlurSmooth(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a smooth blur effect to the image."""
    def FilterBlurZoom(self, nAmount: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a zoom blur effect on the image."""
    def FilterCheckerboard(self, nSize: Union[_Int, _Omit] = 8, nColorLight: Union[_Color, _Omit] = -1, nColorDark: Union[_Color, _Omit] = -1, nOpacity: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Draws a checkboard grid on the image."""
    def FilterCustom(self, nA1: _Int, nB1: _Int, nC1: _Int, nD1: _Int, nE1: _Int, nA2: _Int, nB2: _Int, nC2: _Int, nD2: _Int, nE2: _Int, nA3: _Int, nB3: _Int, nC3: _Int, nD3: _Int, nE3: _Int, nA4: _Int, nB4: _Int, nC4: _Int, nD4: _Int, nE4: _Int, nA5: _Int, nB5: _Int, nC5: _Int, nD5: _Int, nE5: _Int, nScale: Union[_Int, _Omit] = 1, nOffset: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a custom filter using a 5x5 matrix, division scale and offset to the image."""
    def FilterCustomFromFile(self, strFile: _Path, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a custom filter file (.acf) to the image."""
    def FilterCustomFromURL(self, strURL: _Text, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a custom filter file (.acf) at the specified URL to the image."""
    def FilterCylinder(self, bVertical: Union[_Flag, _Omit] = False, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a cylinder distortion effect to the image."""
    def FilterDespeckle(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a despeckle filter to the image."""
    def FilterEdgeDetect(self, nColorType: Union[Union[int, Literal["White", "Gray", "Black"], Variant], _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an edge detection effect on the image."""
    def FilterEmboss(self, nAngle: Union[_Int, _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an emboss effect to the image."""
    def FilterFractalTrace(self, nDepth: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a fractal trace distortion effect to the image."""
    def FilterHalftone(self, nColorLow: Union[_Color, _Omit] = 0, nColorHigh: Union[_Color, _Omit] = 16777215, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies halftone effect (Limb Pattern M3 algorithm) to the image."""
    def FilterIllusion(self, nAmount: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an illusion distortion effect to the image."""
    def FilterLens(self, nRefraction: Union[_Int, _Omit] = 5, bAntiAliasing: Union[_Flag, _Omit] = True, bBackgroundClear: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a lens distortion effect to the image."""
    def FilterLensFlare(self, nX: _Int, nY: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a lens flare effect to the image."""
    def FilterMeanRemoval(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a mean removal (more extreme sharpen) effect on the image."""
    def FilterMedian(self, nLevel: Union[_Int, _Omit] = 5, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a median filter to the image."""
    def FilterNoise(self, nLevel: Union[_Int, _Omit] = 10, bRandom: Union[_Flag, _Omit] = False, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adds noise to the image."""
    def FilterOffset(self, nHorizontal: _Int, nVertical: _Int, nOffset: Union[Union[int, Literal["Wrap", "Background", "RepeatEdge"], Variant], _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an offset effect to the image."""
    def FilterOilPaint(self, nRadius: Union[_Int, _Omit] = 2, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies an oil paint effect to the image."""
    def FilterPinch(self, nPinch: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a pinch distortion effect to the image."""
    def FilterPixelate(self, nSize: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a pixel effect to the image."""
    def FilterPosterize(self, nLevel: Union[_Int, _Omit] = 50, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Posterize the image."""
    def FilterRipple(self, nWave: _Int, nAmplitude: _Int, bVertical: Union[_Flag, _Omit] = False, bSaw: Union[_Flag, _Omit] = False, bInvert: Union[_Flag, _Omit] = False, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a ripple distortion effect to the image."""
    def FilterSharpen(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a sharpen effect to the image."""
    def FilterSharpenEdges(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a sharpen edges effect to the image."""
    def FilterSharpenMore(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a sharpen more effect to the image."""
    def FilterShift(self, nAmount: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a shift distortion effect to the image."""
    def FilterSoftGlow(self, nBlur: _Int, nBrightness: _Int, nContrast: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a soft glow effect to the image."""
    def FilterSolarize(self, nThreshold: Union[_Int, _Omit] = 128, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Solarize the image."""
    def FilterSplash(self, nLevel: Union[_Int, _Omit] = 3, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adds splash effect to the image."""
    def FilterStripe(self, nFrequency: _Int, nAmplitude: _Int, bVertical: Union[_Flag, _Omit] = False, bInvert: Union[_Flag, _Omit] = False, bAntiAliasing: Union[_Flag, _Omit] = True, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a stripe distortion effect to the image."""
    def FilterTextureFromBase64(self, strBase64: _Text, nOpacity: Union[_Int, _Omit] = 100, bOverlay: Union[_Flag, _Omit] = False, nScaling: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a texture using the specified texture image."""
    def FilterTextureFromFile(self, strFile: _Path, nOpacity: Union[_Int, _Omit] = 100, bOverlay: Union[_Flag, _Omit] = False, nScaling: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a texture using the specified texture image."""
    def FilterTextureFromSerializedStream(self, pStream: _Stream, nOpacity: Union[_Int, _Omit] = 100, bOverlay: Union[_Flag, _Omit] = False, nScaling: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a texture using the specified texture image."""
    def FilterTextureFromStream(self, pStream: _Stream, nOpacity: Union[_Int, _Omit] = 100, bOverlay: Union[_Flag, _Omit] = False, nScaling: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a texture using the specified texture image."""
    def FilterTextureFromURL(self, strURL: _Text, nOpacity: Union[_Int, _Omit] = 100, bOverlay: Union[_Flag, _Omit] = False, nScaling: Union[_Int, _Omit] = 100, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a texture using the specified texture image."""
    def FilterThreshold(self, nLevel: _Int, nColorLow: Union[_Color, _Omit] = 0, nColorHigh: Union[_Color, _Omit] = 16777215, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a threshold effect to the image."""
    def FilterTileReflect(self, nAngle: Union[_Int, _Omit] = 0, nSize: Union[_Int, _Omit] = 2, nCurvature: Union[_Int, _Omit] = 1, bAlphaBlending: Union[_Flag, _Omit] = False, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a tile reflect effect to the image."""
    def FilterUnsharpMask(self, nAmount: _Int, nRadius: _Int, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a sharpen (unsharp mask) effect on the image."""
    def FilterVideo(self, nVideo: Union[Union[int, Literal["Grid", "Stripes", "Diagonal", "Dots"], Variant], _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a video effect to the image."""
    def FilterWave(self, nWave: _Int, nAmplitude: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a wave distortion effect to the image."""
    def FilterWhirl(self, nWhirl: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a whirl distortion effect to the image."""
    def FilterWhirlPinch(self, nWhirl: _Int, nPinch: _Int, bAntiAliasing: Union[_Flag, _Omit] = True, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Applies a whirl and pinch distortion effect to the image."""
    def LoadFont(self, strPath: _Path, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = -1, nFontColor: Union[_Color, _Omit] = -1, nFontOpacity: Union[_Int, _Omit] = -1, bFontBold: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontItalic: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontUnderline: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontStrikeout: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = 0, nFontRotation: Union[_Int, _Omit] = 0) -> bool:
        """Loads or unloads a custom TrueType font file and sets all font properties at once."""
    def ReleaseFont(self) -> bool:
        """Releases a custom loaded font file."""
    def ResetFont(self) -> None:
        """Resets all font properties to the default values."""
    def SetFont(self, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = -1, nFontColor: Union[_Color, _Omit] = -1, nFontOpacity: Union[_Int, _Omit] = -1, bFontBold: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontItalic: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontUnderline: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontStrikeout: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, bFontAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = 0, nFontRotation: Union[_Int, _Omit] = -1) -> bool:
        """Sets all font properties within one function call."""
    @property
    def FontAlignment(self) -> int:
        """Returns or sets the text alignment of the font."""
    @FontAlignment.setter
    def FontAlignment(self, value: Union[int, Literal["Default", "Left", "Center", "Right"], Variant]) -> None: ...
    @property
    def FontAntiAliasing(self) -> bool:
        """Returns or sets whether text is drawn anti-aliased."""
    @FontAntiAliasing.setter
    def FontAntiAliasing(self, value: _Flag) -> None: ...
    @property
    def FontBold(self) -> bool:
        """Returns or sets whether the font is bold."""
    @FontBold.setter
    def FontBold(self, value: _Flag) -> None: ...
    @property
    def FontColor(self) -> int:
        """Returns or sets the color of the font."""
    @FontColor.setter
    def FontColor(self, value: _Color) -> None: ...
    @property
    def FontFace(self) -> str:
        """Returns or sets the face name of the font."""
    @FontFace.setter
    def FontFace(self, value: _Text) -> None: ...
    @property
    def FontItalic(self) -> bool:
        """Returns or sets whether the font is italic."""
    @FontItalic.setter
    def FontItalic(self, value: _Flag) -> None: ...
    @property
    def FontOpacity(self) -> int:
        """Returns or sets the opacity of the font in percent."""
    @FontOpacity.setter
    def FontOpacity(self, value: _Int) -> None: ...
    @property
    def FontRotation(self) -> int:
        """Returns or sets the rotation of the font in degrees."""
    @FontRotation.setter
    def FontRotation(self, value: _Int) -> None: ...
    @property
    def FontSize(self) -> int:
        """Returns or sets the size of the font in pixels."""
    @FontSize.setter
    def FontSize(self, value: _Int) -> None: ...
    @property
    def FontStrikeout(self) -> bool:
        """Returns or sets whether the font is struck out."""
    @FontStrikeout.setter
    def FontStrikeout(self, value: _Flag) -> None: ...
    @property
    def FontUnderline(self) -> bool:
        """Returns or sets whether the font is underlined."""
    @FontUnderline.setter
    def FontUnderline(self, value: _Flag) -> None: ...
    def GetHistogramAverage(self, nRangeFrom: Union[_Int, _Omit] = 0, nRangeTo: Union[_Int, _Omit] = 255, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7) -> int:
        """Retrieves the average color value for the specified channel of the histogram range."""
    def GetHistogramCount(self, nRangeFrom: Union[_Int, _Omit] = 0, nRangeTo: Union[_Int, _Omit] = 255, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7) -> int:
        """Retrieves the number of pixels for the specified color channel in the specified histogram range."""
    def GetHistogramMean(self, nRangeFrom: Union[_Int, _Omit] = 0, nRangeTo: Union[_Int, _Omit] = 255) -> int:
        """Retrieves the mean (average of left and right boundary of range) of the histogram range."""
    def GetHistogramPercentile(self, nRangeFrom: Union[_Int, _Omit] = 0, nRangeTo: Union[_Int, _Omit] = 255, nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = 7) -> int:
        """Retrieves the percentage of colors in the specified channel from the total number of pixels of the histogram range."""
    def GetHistogramPixels(self, nRangeFrom: Union[_Int, _Omit] = ..., nRangeTo: Union[_Int, _Omit] = ...) -> int:
        """Retrieves the number of pixels in the specified histogram range."""
    def InsertHistogram(self, nLeft: _Int, nTop: _Int, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Inserts the histogram graph of the image on the specified position in the image."""
    def LoadHistogramFromBase64(self, strBase64: _Text, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Loads the histogram graph from the specified Base64 string."""
    def LoadHistogramFromFile(self, strFile: _Path, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Loads the histogram graph of the specified image file."""
    def LoadHistogramFromSerializedStream(self, pStream: _Stream, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Loads the histogram graph of the specified serialized bitmap."""
    def LoadHistogramFromStream(self, pStream: _Stream, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Loads the histogram graph of the specified image stream."""
    def LoadHistogramFromURL(self, strURL: _Text, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Loads the histogram graph of the specified URL."""
    def SaveHistogramToFile(self, strFile: _Path, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0, nBPP: Union[_Int, _Omit] = 0) -> bool:
        """Saves the histogram of the loaded image to the specified file."""
    def SaveHistogramToImage(self, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bool:
        """Retrieves the histogram graph of the image and replaces the image with the histogram image."""
    def SaveHistogramToSerializedStream(self, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ...) -> bytes:
        """Saves the histogram of the loaded image to a serialized memory stream."""
    def SaveHistogramToStream(self, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nBackgroundColor: Union[_Color, _Omit] = ..., nGraphColor: Union[_Color, _Omit] = ..., nBackgroundOpacity: Union[_Int, _Omit] = ..., nGraphOpacity: Union[_Int, _Omit] = ..., nChannel: Union[Union[int, Literal["RGB", "Red", "Green", "Blue", "Gray", "Alpha"], Variant], _Omit] = ..., nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 3, nBPP: Union[_Int, _Omit] = 0) -> bytes:
        """Saves the histogram of the loaded image to a memory stream."""
    def InsertFromBase64(self, strBase64: _Text, nLeft: _Int, nTop: _Int, nOpacity: Union[_Int, _Omit] = ..., nCropLeft: Union[_Int, _Omit] = ..., nCropTop: Union[_Int, _Omit] = ..., nCropWidth: Union[_Int, _Omit] = ..., nCropHeight: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = ..., nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = ...) -> bool:
        """Inserts a image from a Base64 encoded string into the current loaded image at the specified position."""
    def InsertFromFile(self, strFile: _Path, nLeft: _Int, nTop: _Int, nOpacity: Union[_Int, _Omit] = ..., nCropLeft: Union[_Int, _Omit] = ..., nCropTop: Union[_Int, _Omit] = ..., nCropWidth: Union[_Int, _Omit] = ..., nCropHeight: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = ..., nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = ...) -> bool:
        """Inserts an image file into the current loaded image at the specified position."""
    def InsertFromSerializedStream(self, pStream: _Stream, nLeft: _Int, nTop: _Int, nOpacity: Union[_Int, _Omit] = ..., nCropLeft: Union[_Int, _Omit] = ..., nCropTop: Union[_Int, _Omit] = ..., nCropWidth: Union[_Int, _Omit] = ..., nCropHeight: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = ..., nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = ...) -> bool:
        """Inserts a image from a serialized stream into the current loaded image at the specified position."""
    def InsertFromStream(self, pStream: _Stream, nLeft: _Int, nTop: _Int, nOpacity: Union[_Int, _Omit] = ..., nCropLeft: Union[_Int, _Omit] = ..., nCropTop: Union[_Int, _Omit] = ..., nCropWidth: Union[_Int, _Omit] = ..., nCropHeight: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = ..., nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = ...) -> bool:
        """Inserts a image from a stream into the current loaded image at the specified position."""
    def InsertFromURL(self, strURL: _Text, nLeft: _Int, nTop: _Int, nOpacity: Union[_Int, _Omit] = ..., nCropLeft: Union[_Int, _Omit] = ..., nCropTop: Union[_Int, _Omit] = ..., nCropWidth: Union[_Int, _Omit] = ..., nCropHeight: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = ..., nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = ...) -> bool:
        """Inserts the image at the specigied URL into the current loaded image at the specified position."""
    def LosslessCrop(self, strFile: _Path, nLeft: _Int, nTop: _Int, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless crop on the specified JPEG file. To perform this lossless operation the width and height of the cropped rectangle must be adjusted so that the image dimensions are a multiple of the iMCU size (usually 8 or 16 pixels)."""
    def LosslessFlipHorizontal(self, strFile: _Path, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless horizontal flip along the vertical axis on the specified JPEG file."""
    def LosslessFlipVertical(self, strFile: _Path, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless vertical flip along the horizontal axis on the specified JPEG file."""
    def LosslessRotate(self, strFile: _Path, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless 180 degree rotation on the specified JPEG file."""
    def LosslessRotateLeft(self, strFile: _Path, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless 90 degree counter clockwise rotation on the specified JPEG file."""
    def LosslessRotateRight(self, strFile: _Path, strSaveAs: Union[_Path, _Omit] = ...) -> bool:
        """Performs a lossless 90 degree clockwise rotation on the specified JPEG file."""
    def Mask(self, nMaskColor: Union[_Color, _Omit] = 0, nMaskOpacity: Union[_Int, _Omit] = 100, nMask: Union[Union[int, Literal["Normal", "Invert", "Overlay"], Variant], _Omit] = 0, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Creates a mask of the image."""
    def MaskOverlayFromBase64(self, strBase64: _Text, bInvert: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Mask the alpha channel of the specified Base64 string over the image. The mask image needs to be a 32 bits image."""
    def MaskOverlayFromFile(self, strFile: _Path, bInvert: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Mask the alpha channel of the specified file over the image. The mask image needs to be a 32 bits image."""
    def MaskOverlayFromSerializedStream(self, pStream: _Stream, bInvert: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Mask the alpha channel of the specified serialized stream over the image. The mask image needs to be a 32 bits image."""
    def MaskOverlayFromStream(self, pStream: _Stream, bInvert: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Mask the alpha channel of the specified stream over the image. The mask image needs to be a 32 bits image."""
    def MaskOverlayFromURL(self, strURL: _Text, bInvert: Union[_Flag, _Omit] = False, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Mask the alpha channel of the specified URL over the image. The mask image needs to be a 32 bits image."""
    def SetPen(self, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1, nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = 0, nPenWidth: Union[_Int, _Omit] = -1, bPenAntiAliasing: Union[Union[int, Literal["Default", "False", "True"], Variant], _Omit] = -1, nPenCap: Union[Union[int, Literal["Default", "Flat", "Round"], Variant], _Omit] = 0) -> bool:
        """Sets all pen properties within one function call."""
    @property
    def PenAntiAliasing(self) -> bool:
        """Returns or sets whether outlines are drawn anti-aliased."""
    @PenAntiAliasing.setter
    def PenAntiAliasing(self, value: _Flag) -> None: ...
    @property
    def PenCap(self) -> int:
        """Returns or sets the dash cap of the pen."""
    @PenCap.setter
    def PenCap(self, value: Union[int, Literal["Default", "Flat", "Round"], Variant]) -> None: ...
    @property
    def PenColor(self) -> int:
        """Returns or sets the color of the pen."""
    @PenColor.setter
    def PenColor(self, value: _Color) -> None: ...
    @property
    def PenOpacity(self) -> int:
        """Returns or sets the opacity of the pen in percent."""
    @PenOpacity.setter
    def PenOpacity(self, value: _Int) -> None: ...
    @property
    def PenStyle(self) -> int:
        """Returns or sets the style of the pen."""
    @PenStyle.setter
    def PenStyle(self, value: Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant]) -> None: ...
    @property
    def PenWidth(self) -> int:
        """Returns or sets the width of the pen in pixels."""
    @PenWidth.setter
    def PenWidth(self, value: _Int) -> None: ...
    def GetBase64String(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> str:
        """Returns a copy of the current bitmap as a Base64 encoded string."""
    def GetBitsPerPixelFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> int:
        """Returns the number of bits per pixel of the given image file."""
    def GetFormatAsStringFromFile(self, strFile: _Path) -> str:
        """Returns the image format of the given file as a string."""
    def GetFormatFromFile(self, strFile: _Path) -> int:
        """Returns the image format of the given file."""
    def GetFormatFromString(self, strFormat: _Text) -> int:
        """Returns the VantorImagingFormat for the specified format identifier."""
    def GetFramesFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> int:
        """Returns the number of frames or pages of the given image file."""
    def GetGUID(self, bSeparators: Union[_Flag, _Omit] = False) -> str:
        """Returns an unique GUID identifier on each call which can be used for generating unique filenames."""
    def GetHasMultipleFramesFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Returns if the given image file has more than one frame or page."""
    def GetHeightFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> int:
        """Returns the height in pixels of the given image file."""
    def GetInfoFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Retrieves image information from the specified file."""
    def GetInfoFromURL(self, strURL: _Text, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Retrieves image information from the specified URL."""
    def GetIsAnimatedFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Returns if the given image file is an animated image."""
    def GetIsCMYKFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Returns if the given image file is a CMYK image."""
    def GetIsSupportedFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> bool:
        """Returns if the format of the specified file supports writing."""
    def GetMegaPixelsFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> float:
        """Returns the number of megapixels of the given image file."""
    def GetMIMEFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> str:
        """Returns the MIME string of the given image file."""
    def GetMIMEFromFormat(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> str:
        """Returns the MIME string of the given image format."""
    def GetWidthFromFile(self, strFile: _Path, bWebFilter: Union[_Flag, _Omit] = False) -> int:
        """Returns the width in pixels of the given image file."""
    def SetBackgroundColor(self, nColor: Union[_Color, _Omit] = 0, nOpacity: Union[_Int, _Omit] = -1) -> None:
        """Sets the background color and opacity of the image."""
    def SetFormat(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> bool:
        """Sets the output image format for the current image."""
    def SetFormatDefault(self, nFormat: Union[Union[int, Literal["Unknown", "Bitmap", "JPEG", "PNG", "GIF", "TIFF", "HDR", "Icon", "Photoshop", "JNG", "KOALA", "IFF", "MNG", "PBM", "PBMRAW", "PCD", "PCX", "PGM", "PGMRAW", "PPM", "PPMRAW", "RAS", "TARGA", "WBMP", "CUT", "XBM", "XPM", "DDS", "FAXG3", "SGI"], Variant], _Omit] = 0) -> bool:
        """Sets the default output image format for incompatible images."""
    def SetPixel(self, nLeft: _Int, nTop: _Int, nPenColor: Union[_Color, _Omit] = -1, nPenOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Sets the pixel at the given position to the given color and opacity."""
    def SetTransparency(self, bTransparency: _Flag, nMask: Union[_Color, _Omit] = -1) -> bool:
        """Enables or disables transparency for the image and sets the transparency- or backgroundcolor."""
    @property
    def BackgroundColor(self) -> int:
        """Returns the background color of the image."""
    @property
    def BackgroundOpacity(self) -> int:
        """Returns the background opacity of the image in percent."""
    @property
    def BitsPerPixel(self) -> int:
        """Returns the color depth in bits per pixel used when the image is saved."""
    @property
    def BitsPerPixelFromInfo(self) -> int:
        """Returns the number of bits per pixel of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def ColorCount(self) -> int:
        """Returns the number of distinct colors in the current image."""
    @property
    def CursorX(self) -> int:
        """Returns or sets the horizontal position of the drawing cursor."""
    @CursorX.setter
    def CursorX(self, value: _Int) -> None: ...
    @property
    def CursorY(self) -> int:
        """Returns or sets the vertical position of the drawing cursor."""
    @CursorY.setter
    def CursorY(self, value: _Int) -> None: ...
    @property
    def Format(self) -> int:
        """Returns the output image format of the current image."""
    @property
    def FormatAsString(self) -> str:
        """Returns the suggested output format of the current image as a string."""
    @property
    def FormatAsStringFromInfo(self) -> str:
        """Returns the image format of the file examined with GetInfoFromFile or GetInfoFromURL as a string."""
    @property
    def FormatDefault(self) -> int:
        """Returns the default output image format for incompatible images."""
    @property
    def FormatFromInfo(self) -> int:
        """Returns the image format of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def FormatOriginal(self) -> int:
        """Returns the original image format of the current image."""
    @property
    def FormatOriginalAsString(self) -> str:
        """Returns the original format of the current image as a string."""
    @property
    def Frame(self) -> int:
        """Returns the frame or page of the file that was loaded."""
    @property
    def Frames(self) -> int:
        """Returns the number of frames or pages of the file that was loaded."""
    @property
    def FramesFromInfo(self) -> int:
        """Returns the number of frames or pages of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def HasMultipleFrames(self) -> bool:
        """Returns if the file that was loaded has more than one frame or page."""
    @property
    def HasMultipleFramesFromInfo(self) -> bool:
        """Returns if the file examined with GetInfoFromFile or GetInfoFromURL has more than one frame or page."""
    @property
    def Height(self) -> int:
        """Returns the height of the current image in pixels."""
    @property
    def HeightFromInfo(self) -> int:
        """Returns the height in pixels of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def IsAnimated(self) -> bool:
        """Returns if the file that was loaded is an animated image."""
    @property
    def IsAnimatedFromInfo(self) -> bool:
        """Returns if the file examined with GetInfoFromFile or GetInfoFromURL is an animated image."""
    @property
    def IsCMYK(self) -> bool:
        """Returns if the file that was loaded is a CMYK image."""
    @property
    def IsCMYKFromInfo(self) -> bool:
        """Returns if the file examined with GetInfoFromFile or GetInfoFromURL is a CMYK image."""
    @property
    def IsConverted(self) -> bool:
        """Returns if the output format of the current image differs from its original format."""
    @property
    def IsJPEG(self) -> bool:
        """Returns if the output format of the current image is JPEG."""
    @property
    def IsLoaded(self) -> bool:
        """Returns if an image is loaded."""
    @property
    def IsSupported(self) -> bool:
        """Returns if the current image format can be saved without format conversion."""
    @property
    def IsSupportedFromInfo(self) -> bool:
        """Returns if the format of the file examined with GetInfoFromFile or GetInfoFromURL supports writing."""
    @property
    def IsSupportedOriginal(self) -> bool:
        """Returns if the original image format can be saved without format conversion."""
    @property
    def IsTransparent(self) -> bool:
        """Returns if the current image carries transparency."""
    @property
    def JPEGProgressive(self) -> int:
        """Returns or sets whether the image is saved as a progressive JPEG."""
    @JPEGProgressive.setter
    def JPEGProgressive(self, value: _Flag) -> None: ...
    @property
    def JPEGQuality(self) -> int:
        """Returns or sets the quality (1 to 100) used when the image is saved as JPEG."""
    @JPEGQuality.setter
    def JPEGQuality(self, value: _Int) -> None: ...
    @property
    def MegaPixels(self) -> float:
        """Returns the number of megapixels of the current image."""
    @property
    def MegaPixelsFromInfo(self) -> float:
        """Returns the number of megapixels of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def MIME(self) -> str:
        """Returns the MIME string for the current image."""
    @property
    def MIMEFromInfo(self) -> str:
        """Returns the MIME string of the file examined with GetInfoFromFile or GetInfoFromURL."""
    @property
    def PixelCount(self) -> int:
        """Returns the number of pixels of the current image."""
    @property
    def Transparency(self) -> int:
        """Returns the transparency color of the current image."""
    @property
    def WebFilter(self) -> int:
        """Returns or sets whether only web formats (JPEG, PNG and GIF) count as writable."""
    @WebFilter.setter
    def WebFilter(self, value: _Flag) -> None: ...
    @property
    def Width(self) -> int:
        """Returns the width of the current image in pixels."""
    @property
    def WidthFromInfo(self) -> int:
        """Returns the width in pixels of the file examined with GetInfoFromFile or GetInfoFromURL."""
    def DrawTextInGradient(self, strText: _Text, nLeft: _Int, nTop: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., bNoWrap: Union[_Flag, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with warp effect on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithBorder(self, strText: _Text, nLeft: _Int, nTop: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithBorderAndShadow(self, strText: _Text, nLeft: _Int, nTop: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border and shadow on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithBorderAndShadowUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border, shadow and warp effect on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithBorderUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border and warp effect on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithShadow(self, strText: _Text, nLeft: _Int, nTop: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., bNoWrap: Union[_Flag, _Omit] = ..., nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with shadow on the current image canvas and fills the text with a gradient color."""
    def DrawTextInGradientWithShadowUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nColorA: _Color, nOpacityA: _Int, nColorB: _Color, nOpacityB: _Int, nGradient: Union[Union[int, Literal["Horizontal", "Vertical", "DiagonalForward", "DiagonalBackward"], Variant], _Omit] = 0, nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with shadow and warp effect on the current image canvas and fills the text with a gradient color."""
    def DrawTextNormal(self, strText: _Text, nLeft: _Int, nTop: _Int, nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., bNoWrap: Union[_Flag, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text on the current image canvas."""
    def DrawTextUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with warp effect on the current image canvas."""
    def DrawTextWithBorder(self, strText: _Text, nLeft: _Int, nTop: _Int, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border on the current image canvas."""
    def DrawTextWithBorderUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nPenColor: Union[_Color, _Omit] = ..., nPenOpacity: Union[_Int, _Omit] = ..., nPenStyle: Union[Union[int, Literal["Default", "Solid", "Dash", "Dot", "DashDot", "DashDotDot"], Variant], _Omit] = ..., nPenWidth: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with border and warp effect on the current image canvas."""
    def DrawTextWithShadow(self, strText: _Text, nLeft: _Int, nTop: _Int, nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., nWidth: Union[_Int, _Omit] = ..., nHeight: Union[_Int, _Omit] = ..., bNoWrap: Union[_Flag, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with shadow on the current image canvas."""
    def DrawTextWithShadowUsingWarp(self, strText: _Text, nX1: _Int, nY1: _Int, nX2: _Int, nY2: _Int, nX3: _Int, nY3: _Int, nX4: _Int, nY4: _Int, nShadowColor: Union[_Color, _Omit] = ..., nShadowOpacity: Union[_Int, _Omit] = ..., nShadowOffset: Union[_Int, _Omit] = ..., strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., nFontColor: Union[_Color, _Omit] = ..., nFontOpacity: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ..., nFontAlignment: Union[Union[int, Literal["Default", "Left", "Center", "Right"], Variant], _Omit] = ..., nFontRotation: Union[_Int, _Omit] = ..., nFontShearX: Union[_Int, _Omit] = ..., nFontShearY: Union[_Int, _Omit] = ...) -> bool:
        """Draws text with shadow and warp effect on the current image canvas."""
    def GetTextHeight(self, strText: _Text, nWrap: Union[_Int, _Omit] = 0, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ...) -> int:
        """Measures the height of the supplied text string."""
    def GetTextWidth(self, strText: _Text, nWrap: Union[_Int, _Omit] = 0, strFontFace: Union[_Text, _Omit] = ..., nFontSize: Union[_Int, _Omit] = ..., bFontBold: Union[_Flag, _Omit] = ..., bFontItalic: Union[_Flag, _Omit] = ..., bFontUnderline: Union[_Flag, _Omit] = ..., bFontStrikeout: Union[_Flag, _Omit] = ..., bFontAntiAliasing: Union[_Flag, _Omit] = ...) -> int:
        """Measures the width of the supplied text string."""
    def Clear(self, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Clears the contents of the image."""
    def Crop(self, nLeft: _Int, nTop: _Int, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Performs a crop on the current image."""
    def Expand(self, nWidth: _Int, nHeight: _Int, nAnchor: Union[Union[int, Literal["Center", "TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"], Variant], _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Expands the image to the given width and height using the specified image alignment."""
    def FlipHorizontal(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Flip the image horizontally along the vertical axis."""
    def FlipVertical(self, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Flip the image vertically along the horizontal axis."""
    def Opacity(self, nOpacity: _Int, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Adjusts the opacity of the image."""
    def Resize(self, nWidth: _Int, nHeight: _Int, nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"], Variant], _Omit] = 0, nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = 0) -> bool:
        """Resizes the image."""
    def Rotate(self, nDegrees: _Real, nRotation: Union[Union[int, Literal["Fit", "Resize", "Expand", "Crop", "Mask"], Variant], _Omit] = 2, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Rotates the image with the specified number of degrees with high precision and quality (rotate by shear)."""
    def RotateLeft(self) -> bool:
        """Performs a 90 degree counter clockwise rotation on the image."""
    def RotateRight(self) -> bool:
        """Performs a 90 degree clockwise rotation on the image."""
    def RoundEdges(self, nRadius: Union[_Int, _Omit] = 10, bAntiAliasing: Union[_Flag, _Omit] = True, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Rounds the edges of the image or specified rectangle."""
    def Shear(self, nShearX: _Int, nShearY: _Int, bHighQuality: Union[_Flag, _Omit] = True, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1, nLeft: Union[_Int, _Omit] = 0, nTop: Union[_Int, _Omit] = 0, nWidth: Union[_Int, _Omit] = 0, nHeight: Union[_Int, _Omit] = 0) -> bool:
        """Performs a shear transformation on the current image."""
    def Shrink(self, nWidth: _Int, nHeight: _Int, nAnchor: Union[Union[int, Literal["Center", "TopLeft", "TopCenter", "TopRight", "MiddleLeft", "MiddleRight", "BottomLeft", "BottomCenter", "BottomRight"], Variant], _Omit] = 0) -> bool:
        """Shrinks (crops) the image to the given width and height using the specified image alignment."""
    def Skew(self, nLeftTopX: _Int, nLeftTopY: _Int, nLeftBottomX: Union[_Int, _Omit] = 0, nLeftBottomY: Union[_Int, _Omit] = 0, nRightTopX: Union[_Int, _Omit] = 0, nRightTopY: Union[_Int, _Omit] = 0, nRightBottomX: Union[_Int, _Omit] = 0, nRightBottomY: Union[_Int, _Omit] = 0, nBackgroundColor: Union[_Color, _Omit] = -1, nBackgroundOpacity: Union[_Int, _Omit] = -1) -> bool:
        """Performs a skew transformation on the current image."""
    def Thumbnail(self, nWidth: _Int, nHeight: Union[_Int, _Omit] = 0, nEffect: Union[Union[int, Literal["Default", "Skew3D", "Mirror", "Mirror3D"], Variant], _Omit] = 0, nResample: Union[Union[int, Literal["Bicubic", "BicubicSmoother", "BicubicSharper", "Bilinear", "NearestNeighbor"], Variant], _Omit] = 0, nFactor: Union[_Int, _Omit] = 50) -> bool:
        """Creates a thumbnail of the image with an optional thumbnail effect."""
    @property
    def StreamLength(self) -> int:
        """Returns the length in bytes of the last memory stream that was returned."""


def CreateObject(progid: str = ...) -> Imaging: ...
def members() -> List[Tuple[int, str, str, List[str]]]: ...
def dispid(name: str) -> int: ...
def set_option(name: str, value: Any) -> None: ...
def get_option(name: str) -> Optional[str]: ...
def from_numpy(array: Any, *, progid: str = ..., raise_errors: bool = ...) -> Imaging: ...
def from_pil(image: Any, *, progid: str = ..., raise_errors: bool = ...) -> Imaging: ...
