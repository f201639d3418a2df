"""The words keyword parameters take, by parameter name, as the component's
argument conversion knows them (src/component/convert.cpp; a test compares
the two). Used for help texts and, with raise_errors=True, to refuse a word
no table knows. Kept apart so that a run-time query of the C interface can
replace it."""

_TABLES = {
    "Anchor": [("Center", 0), ("TopLeft", 1), ("TopCenter", 2), ("TopRight", 3), ("MiddleLeft", 4),
               ("MiddleRight", 5), ("BottomLeft", 6), ("BottomCenter", 7), ("BottomRight", 8)],
    "Cap": [("Default", 0), ("None", 1), ("Arrow", 2), ("Circle", 3), ("Diamond", 4), ("Square", 5), ("Point", 6),
            ("Round", 7), ("Triangle", 8)],
    "Channel": [("RGB", 7), ("Red", 1), ("Green", 2), ("Blue", 4), ("Gray", 16), ("Alpha", 32)],
    "ColorType": [("White", 0), ("Gray", 1), ("Black", 2)],
    "PenCap": [("Default", 0), ("Flat", 1), ("Round", 2)],
    "Fill": [("Over", 0), ("Toward", 1)],
    "Format": [("Unknown", 0), ("Bitmap", 1), ("JPEG", 2), ("PNG", 3), ("GIF", 4), ("TIFF", 5), ("HDR", 6),
               ("Icon", 7), ("Photoshop", 8), ("JNG", 9), ("KOALA", 10), ("IFF", 11), ("MNG", 12), ("PBM", 13),
               ("PBMRAW", 14), ("PCD", 15), ("PCX", 16), ("PGM", 17), ("PGMRAW", 18), ("PPM", 19), ("PPMRAW", 20),
               ("RAS", 21), ("TARGA", 22), ("WBMP", 23), ("CUT", 24), ("XBM", 25), ("XPM", 26), ("DDS", 27),
               ("FAXG3", 28), ("SGI", 29)],
    "Gradient": [("Horizontal", 0), ("Vertical", 1), ("DiagonalForward", 2), ("DiagonalBackward", 3)],
    "Direction": [("TopBottom", 0), ("BottomTop", 1), ("LeftRight", 2), ("RightLeft", 3)],
    "PenStyle": [("Default", 0), ("Solid", 1), ("Dash", 2), ("Dot", 3), ("DashDot", 4), ("DashDotDot", 5)],
    "Interpolation": [("Bicubic", 0), ("BicubicSmoother", 1), ("BicubicSharper", 2), ("Bilinear", 3),
                      ("NearestNeighbor", 4)],
    "Resize": [("Exact", 0), ("Fit", 1), ("Zoom", 2)],
    "Rotation": [("Fit", 0), ("Resize", 1), ("Expand", 2), ("Crop", 3), ("Mask", 4)],
    "ThumbnailEffect": [("Default", 0), ("Skew3D", 1), ("Mirror", 2), ("Mirror3D", 3)],
    "Tone": [("Shadows", 0), ("Midtones", 1), ("Highlights", 2)],
    "Video": [("Grid", 0), ("Stripes", 1), ("Diagonal", 2), ("Dots", 3)],
}

# Parameters that are converted through one table in every member that has them.
_PARAMETERS = {
    "nAnchor": "Anchor", "nCapBegin": "Cap", "nCapEnd": "Cap", "nChannel": "Channel", "nColorType": "ColorType",
    "nPenCap": "PenCap", "nFill": "Fill", "nFormat": "Format", "nGradient": "Gradient",
    "nOrientation": "Direction", "nPenStyle": "PenStyle", "nResample": "Interpolation", "nResize": "Resize",
    "nRotation": "Rotation", "nEffect": "ThumbnailEffect", "nTone": "Tone", "nVideo": "Video",
}


def words(parameter):
    """[(word, value), ...] for a keyword parameter, else None."""
    table = _PARAMETERS.get(parameter)
    return _TABLES[table] if table else None


def known(parameter, word):
    """Whether `word` (any letter case) is in the parameter's table."""
    return any(w.lower() == word.lower() for w, _ in words(parameter) or ())
