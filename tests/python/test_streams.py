"""Streams in every form: every stream parameter takes bytes, bytearray, a
contiguous memoryview and a binary file object; paths take os.PathLike;
save_to and load_from move images through file objects."""
import array
import io
import os
import pathlib
import tempfile
import unittest

import pixavon


def _image(width=24, height=16, color=0x3366CC):
    img = pixavon.Imaging()
    assert img.Create(width, height, False, color, 100)
    return img


# Every member with a stream parameter: (member, arguments after the stream, kind of stream).
STREAM_MEMBERS = [
    ("LoadFromStream", (), "png"), ("Deserialize", (), "sbmp"), ("LoadFromSerializedStream", (), "sbmp"),
    ("FilterTextureFromStream", (), "png"), ("FilterTextureFromSerializedStream", (), "sbmp"),
    ("LoadHistogramFromStream", (), "png"), ("LoadHistogramFromSerializedStream", (), "sbmp"),
    ("InsertFromStream", (2, 2), "png"), ("InsertFromSerializedStream", (2, 2), "sbmp"),
    ("MaskOverlayFromStream", (), "png"), ("MaskOverlayFromSerializedStream", (), "sbmp"),
]


class Streams(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        src = pixavon.Imaging()
        assert src.Create(12, 8, True, 0x00FF00, 60)  # 32 bits: the serialized mask needs an alpha channel
        cls.data = {"png": src.SaveToStream("PNG"), "sbmp": src.Serialize()}

    def forms(self, data, folder):
        path = os.path.join(folder, "stream.bin")
        with open(path, "wb") as f:
            f.write(data)
        return {
            "bytes": lambda: data,
            "bytearray": lambda: bytearray(data),
            "memoryview": lambda: memoryview(data),
            "memoryview of a bytearray slice": lambda: memoryview(bytearray(b"xx" + data))[2:],
            "BytesIO": lambda: io.BytesIO(data),
            "open file": lambda: open(path, "rb"),
            "array": lambda: array.array("B", data),
        }

    def test_every_stream_member_takes_every_form(self):
        with tempfile.TemporaryDirectory() as d:
            for member, rest, kind in STREAM_MEMBERS:
                expected = None
                for form, make in self.forms(self.data[kind], d).items():
                    with self.subTest(member=member, form=form):
                        img = _image()
                        value = make()
                        try:
                            self.assertIs(getattr(img, member)(value, *rest), True, img.last_error)
                        finally:
                            if hasattr(value, "close"):
                                value.close()
                        got = (img.Width, img.Height, img.to_bytes())
                        if expected is None:
                            expected = got
                        self.assertEqual(got, expected)

    def test_refused_forms(self):
        img = _image()
        data = self.data["png"]
        strided = memoryview(bytearray(data * 2))[::2]
        with self.assertRaises(ValueError):
            img.LoadFromStream(strided)
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "a.png")
            with open(path, "wb") as f:
                f.write(data)
            with open(path, "r", encoding="latin-1") as text:
                with self.assertRaises(TypeError):
                    img.LoadFromStream(text)
        with self.assertRaises(TypeError):
            img.LoadFromStream(object())
        # A stream of one byte is refused by the member as before: False.
        self.assertIs(img.LoadFromStream(io.BytesIO(b"x")), False)
        self.assertEqual(img.Width, 24)

    def test_save_to_load_from_and_paths(self):
        img = _image()
        img.DrawLine(0, 0, 20, 10)
        out = io.BytesIO()
        self.assertIs(img.save_to(out, "PNG"), True)
        self.assertEqual(out.getvalue()[:8], b"\x89PNG\r\n\x1a\n")
        out.seek(0)
        back = pixavon.Imaging()
        self.assertIs(back.load_from(out), True)
        self.assertEqual(back.to_bytes(), img.to_bytes())
        self.assertIs(pixavon.Imaging().save_to(io.BytesIO(), "PNG"), False)  # no image: nothing written
        with tempfile.TemporaryDirectory() as d:
            path = pathlib.Path(d) / "saved.jpg"
            self.assertIs(img.SaveToFile(path), True)
            with open(path, "rb") as f:
                self.assertIs(back.load_from(f), True)
            self.assertIs(back.LoadFromFile(path), True)
            self.assertEqual(back.FormatOriginal, 2)  # JPEG
            with open(path, "rb") as f:
                self.assertIs(back.load_from(f.read()), True)


if __name__ == "__main__":
    unittest.main()
