"""What each word of each keyword table means, in a short sentence.

The words and their numbers come from the library (pxMemberParamKeywords);
this is the one place that says what they do. The Python help texts
(``help(img.Resize)``) and the reference pages (scripts/gen-reference) both
read it; a test checks that every word of every table of the argument
conversion (src/component/convert.cpp) has its sentence here.

A table is named as the conversion names it (kResize -> "Resize") and is
recognised by its words.
"""

MEANINGS = {
    "Alignment": {
        "Default": "the font's usual alignment: lines start at the left",
        "Left": "lines start at the left edge of the text box",
        "Center": "lines are centred in the text box",
        "Right": "lines end at the right edge of the text box",
    },
    "Anchor": {
        "Center": "the picture stays centred; the canvas grows or is cut evenly on all sides",
        "TopLeft": "the picture keeps its top-left corner; the canvas changes at the right and bottom",
        "TopCenter": "the picture keeps its top edge, centred across",
        "TopRight": "the picture keeps its top-right corner",
        "MiddleLeft": "the picture keeps its left edge, centred up and down",
        "MiddleRight": "the picture keeps its right edge, centred up and down",
        "BottomLeft": "the picture keeps its bottom-left corner",
        "BottomCenter": "the picture keeps its bottom edge, centred across",
        "BottomRight": "the picture keeps its bottom-right corner",
    },
    "Cap": {
        "Default": "a plain flat end",
        "None": "a plain flat end",
        "Arrow": "an arrow head",
        "Circle": "a round blob wider than the line",
        "Diamond": "a diamond wider than the line",
        "Square": "a square wider than the line",
        "Point": "a square end as wide as the line",
        "Round": "a rounded end as wide as the line",
        "Triangle": "a triangular end as wide as the line",
    },
    "Channel": {
        "RGB": "red, green and blue together",
        "Red": "only the red channel",
        "Green": "only the green channel",
        "Blue": "only the blue channel",
        "Gray": "the brightness (luminance) where a member reads one; the tone members change no pixel with it",
        "Alpha": "only the alpha (opacity) channel of a 32-bit image",
    },
    "ColorType": {
        "White": "flat areas turn white, edges show against them",
        "Gray": "flat areas turn mid grey (127), edges show lighter and darker",
        "Black": "flat areas turn black, edges show against them",
    },
    "PenCap": {
        "Default": "the ends of dashes are cut off flat",
        "Flat": "the ends of dashes are cut off flat",
        "Round": "the ends of dashes are rounded",
    },
    "Fill": {
        "Over": "fills the connected pixels whose colour is within the tolerance of the starting pixel",
        "Toward": "fills outward from the start until it meets pixels of the stop colour",
    },
    "Format": {
        "Unknown": "no format given: a save takes it from the file name's extension or keeps the image's own",
        "Bitmap": "Windows bitmap (.bmp)",
        "JPEG": "JPEG photo (.jpg), lossy, set by JPEGQuality",
        "PNG": "PNG (.png), lossless, keeps transparency",
        "GIF": "GIF (.gif), at most 256 colours",
        "TIFF": "TIFF (.tif)",
        "HDR": "Radiance high dynamic range (.hdr)",
        "Icon": "Windows icon (.ico)",
        "Photoshop": "Photoshop document (.psd), read only",
        "JNG": "JPEG Network Graphics (.jng)",
        "KOALA": "Commodore 64 Koala paint (.koa)",
        "IFF": "Amiga interchange file (.iff)",
        "MNG": "Multiple-image Network Graphics (.mng), read only",
        "PBM": "portable bitmap, text (.pbm)",
        "PBMRAW": "portable bitmap, binary (.pbm)",
        "PCD": "Kodak Photo CD (.pcd), read only",
        "PCX": "PC Paintbrush (.pcx), read only",
        "PGM": "portable greymap, text (.pgm)",
        "PGMRAW": "portable greymap, binary (.pgm)",
        "PPM": "portable pixmap, text (.ppm)",
        "PPMRAW": "portable pixmap, binary (.ppm)",
        "RAS": "Sun raster (.ras), read only",
        "TARGA": "Truevision Targa (.tga)",
        "WBMP": "wireless bitmap, black and white (.wbmp)",
        "CUT": "Dr. Halo cut (.cut), read only",
        "XBM": "X11 bitmap (.xbm), read only",
        "XPM": "X11 pixmap (.xpm)",
        "DDS": "DirectDraw surface (.dds), read only",
        "FAXG3": "G3 fax (.g3), read only",
        "SGI": "Silicon Graphics image (.sgi), read only",
    },
    "Gradient": {
        "Horizontal": "from the first colour at the left to the second at the right",
        "Vertical": "from the first colour at the top to the second at the bottom",
        "DiagonalForward": "from the top-left corner to the bottom-right corner",
        "DiagonalBackward": "from the top-right corner to the bottom-left corner",
    },
    "Mask": {
        "Normal": "the image takes the mask colour; its opacity (alpha) keeps the picture's shape",
        "Invert": "as Normal, with the opacity reversed: what was see-through is covered and the other way round",
        "Overlay": "the mask colour is laid over the picture at the mask opacity; the opacity stays",
    },
    "Offset": {
        "Wrap": "what moves out at one edge comes back in at the opposite edge",
        "Background": "the uncovered strip takes the background colour and opacity",
        "RepeatEdge": "the uncovered strip repeats the nearest edge row or column",
    },
    "Direction": {
        "TopBottom": "the tip points up: tip at the top middle, base along the bottom",
        "BottomTop": "the tip points down: base along the top, tip at the bottom middle",
        "LeftRight": "the tip points left: tip at the left middle, base along the right",
        "RightLeft": "the tip points right: base along the left, tip at the right middle",
    },
    "PenStyle": {
        "Default": "a solid line",
        "Solid": "a solid line",
        "Dash": "dashes",
        "Dot": "dots",
        "DashDot": "dash, dot, dash, dot",
        "DashDotDot": "dash, dot, dot, dash",
    },
    "Interpolation": {
        "Bicubic": "Catmull-Rom cubic: sharp and smooth, the usual choice",
        "BicubicSmoother": "cubic B-spline: softer, no halos, a little blur",
        "BicubicSharper": "Mitchell-Netravali cubic: between the two others",
        "Bilinear": "straight-line blending of the four nearest pixels: fast, softer",
        "NearestNeighbor": "box filter: each pixel from the pixels it covers; keeps hard edges, blocky when enlarging",
    },
    "Resize": {
        "Exact": "stretches to exactly the width and height given (the aspect ratio may change)",
        "Fit": "shrinks, keeping the aspect ratio, until the image fits inside the box; an image that fits already "
               "stays as it is; a size of 0 means any",
        "Zoom": "enlarges, keeping the aspect ratio, until the image covers the whole box (it may come out larger "
                "than the box; nothing is cut off); an image that covers it already stays as it is",
    },
    "Rotation": {
        "Fit": "the turned picture is scaled down, keeping its ratio, to fit the original size",
        "Resize": "the turned picture is stretched to exactly the original size",
        "Expand": "the canvas grows to hold the whole turned picture; corners take the background colour",
        "Crop": "the centre of the turned picture, at the original size, is kept",
        "Mask": "turned inside the original size, counter-clockwise for a positive angle; the corners are filled "
                "with a mirror image of the picture",
    },
    "TriState": {
        "Default": "keeps the current setting of the object",
        "False": "off",
        "True": "on",
    },
    "ThumbnailEffect": {
        "Default": "a plain thumbnail",
        "Skew3D": "a framed picture turned in perspective, with a reflection and a drop shadow",
        "Mirror": "the picture stands on a fading reflection of itself",
        "Mirror3D": "as Mirror, with the reflection spread into a floor in perspective",
    },
    "Tone": {
        "Shadows": "the change acts mostly on the dark tones",
        "Midtones": "the change acts mostly on the middle tones",
        "Highlights": "the change acts mostly on the light tones",
    },
    "Video": {
        "Grid": "each pixel brightens one of its colour channels, in a small repeating grid, like the cells of a screen",
        "Stripes": "each row brightens one colour channel in turn: horizontal lines, as on an old monitor",
        "Diagonal": "the brightened channel moves one step each row: diagonal lines",
        "Dots": "the brightened channels form a dotted pattern",
    },
}

_BY_WORDS = {frozenset(w.lower() for w in table): name for name, table in MEANINGS.items()}


def table_name(words):
    """The name of the table whose words are `words` (any letter case), or None."""
    return _BY_WORDS.get(frozenset(w.lower() for w in words))


def meaning(table, word):
    """The sentence for `word` of table `table` (by name), or ""."""
    for w, text in MEANINGS.get(table, {}).items():
        if w.lower() == word.lower():
            return text
    return ""
