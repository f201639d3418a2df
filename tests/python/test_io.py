"""End-to-end loading and saving through the Python package."""
import functools
import http.server
import os
import tempfile
import threading
import unittest

import pixavon
from pixavon import Variant, VT_ARRAY, VT_UI1, VT_BYREF


def blank(width=40, height=30, colour=0x336699, opacity=100):
    img = pixavon.Imaging()
    assert img.Create(width, height, True, colour, opacity)
    return img


class LoadAndSave(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def test_file_round_trip(self):
        img = blank()
        self.assertIs(img.SaveToFile(self.path("a.png")), True)
        back = pixavon.Imaging()
        self.assertIs(back.LoadFromFile(self.path("a.png")), True)
        # Fully opaque pixels: FreeImage writes RGB, which loads as 32 bits (PNG) with 24 to write.
        self.assertEqual((back.Width, back.Height, back.Format, back.BitsPerPixel), (40, 30, 3, 24))
        self.assertIs(back.IsTransparent, True)
        self.assertEqual(back.FilePath, self.path("a.png"))
        # Saved again in place, then as JPEG under another name.
        self.assertIs(back.SaveToFile(), True)
        self.assertIs(back.SaveToFile(self.path("b.jpg")), True)
        self.assertIs(back.LoadFromFile(self.path("b.jpg")), True)
        self.assertEqual((back.Format, back.BitsPerPixel, back.IsTransparent), (2, 24, False))
        self.assertIs(back.LoadFromFile(self.path("missing.png")), False)
        self.assertIs(back.IsLoaded, False)

    def test_stream_round_trip_and_length(self):
        img = blank()
        data = img.SaveToStream(3)
        self.assertIsInstance(data, bytes)
        self.assertTrue(data.startswith(b"\x89PNG"))
        self.assertEqual(img.StreamLength, len(data))
        back = pixavon.Imaging()
        self.assertIs(back.LoadFromStream(data), True)
        self.assertEqual((back.Width, back.Height, back.Format), (40, 30, 3))
        self.assertEqual(back.SaveToStream(3, pixavon.Missing, 0, 0, 10, 5), back.SaveToStream(3, 0, 0, 0, 10, 5))
        region = back.SaveToStream(nFormat="PNG", nWidth=10, nHeight=5)
        self.assertIs(back.LoadFromStream(region), True)
        self.assertEqual((back.Width, back.Height), (10, 5))

        text = img.SaveToBase64("GIF")
        other = pixavon.Imaging()
        self.assertIs(other.LoadFromBase64(text), True)
        self.assertEqual(other.Format, 4)
        self.assertTrue(img.GetBase64String())

    def test_no_image_gives_empty_bytes(self):
        img = blank()
        self.assertTrue(img.SaveToStream(3))
        img.Reset()
        self.assertEqual(img.SaveToStream(3), b"")
        self.assertEqual(img.StreamLength, 0)
        self.assertEqual(img.Serialize(), b"")
        self.assertEqual(img.StreamLength, 0)
        self.assertEqual(img.SaveToBase64(), "")
        self.assertEqual(img.GetBase64String(), "")
        self.assertIs(img.SaveToFile(self.path("x.png")), False)

    def test_stream_argument_rules(self):
        img = blank()
        data = img.SaveToStream(3)
        other = pixavon.Imaging()
        self.assertIs(other.LoadFromStream(Variant(VT_ARRAY | VT_UI1, data)), True)
        for bad in (Variant(VT_ARRAY | VT_UI1 | VT_BYREF, data), Variant(VT_ARRAY | VT_UI1, data[:1]),
                    Variant(VT_ARRAY | VT_UI1, data, lower_bound=1), "not bytes", 5):
            self.assertIs(other.LoadFromStream(bad), False)
        # A refused argument does not reach the engine: the image stays.
        self.assertIs(other.IsLoaded, True)
        self.assertIs(other.LoadFromStream(b"\x00" * 64), False)
        self.assertIs(other.IsLoaded, False)

    def test_serialized_stream(self):
        img = blank(7, 3)
        stream = img.Serialize()
        self.assertEqual(len(stream), 23 + 7 * 3 * 4)
        self.assertEqual(img.StreamLength, len(stream))
        self.assertEqual(stream[:4], b"SBMP")
        fresh = pixavon.Imaging()
        self.assertIs(fresh.Deserialize(stream), True)
        self.assertEqual(fresh.Serialize(), stream)
        self.assertEqual((fresh.Format, fresh.FormatOriginal), (fresh.FormatDefault, 0))
        self.assertIs(fresh.LoadFromSerializedStream(stream[:-1]), False)
        self.assertIs(fresh.IsLoaded, False)
        self.assertIs(fresh.LoadFromSerializedStream(Variant(VT_ARRAY | VT_UI1, stream)), True)
        part = img.Serialize(1, 1, 2, 2)
        self.assertEqual(len(part), 23 + 2 * 2 * 4)

    def test_create_and_transparency(self):
        img = pixavon.Imaging()
        self.assertIs(img.Create(100, 50), True)
        self.assertEqual((img.BitsPerPixel, img.Format, img.FormatOriginal), (32, 2, 0))
        self.assertIs(img.IsTransparent, True)
        self.assertIs(img.Create(0, 10), False)
        self.assertIs(img.Create(10, 10, False, "#ff0000", pixavon.Missing, "PNG"), True)
        self.assertEqual((img.BitsPerPixel, img.Format), (24, 3))
        self.assertIs(img.SetTransparency(1, 0x00FF00), True)
        self.assertEqual(img.Transparency, 0x00FF00)
        self.assertIs(img.SetTransparency(0), True)
        self.assertIs(img.IsTransparent, False)

    def test_load_from_url(self):
        img = blank()
        png = img.SaveToStream(3)
        folder = self.tmp.name
        with open(os.path.join(folder, "a.png"), "wb") as f:
            f.write(png)
        handler = functools.partial(QuietHandler, directory=folder)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        other = pixavon.Imaging()
        self.assertIs(other.LoadFromURL(base + "a.png"), True)
        self.assertEqual((other.Width, other.Format, other.FilePath), (40, 3, ""))
        self.assertIs(other.LoadFromURL(base + "a.png", 0, True), True)
        self.assertIs(other.LoadFromURL(base + "missing.png"), False)
        self.assertIs(other.IsLoaded, False)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


if __name__ == "__main__":
    unittest.main()
