"""img.draft(width, height) and img.auto_orient(): requests outside the member
index, on files the tests write themselves."""
import os
import tempfile
import unittest

import pixavon

try:
    import numpy
except ImportError:  # pragma: no cover - Debian's python3-numpy is a test dependency
    numpy = None
try:
    import PIL.Image
except ImportError:  # pragma: no cover
    PIL = None


def gradient(width, height):
    y, x = numpy.mgrid[0:height, 0:width]
    return numpy.stack([x * 255 // width, y * 255 // height, (x + y) * 127 // (width + height)],
                       axis=2).astype(numpy.uint8)


@unittest.skipUnless(numpy, "numpy (python3-numpy) is not installed")
class Draft(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.jpeg = os.path.join(cls.dir.name, "big.jpg")
        cls.png = os.path.join(cls.dir.name, "small.png")
        assert pixavon.from_numpy(gradient(4000, 3000)).SaveToFile(cls.jpeg)
        assert pixavon.from_numpy(gradient(300, 200)).SaveToFile(cls.png)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def load(self, path, *request):
        img = pixavon.Imaging()
        if request:
            self.assertIs(img.draft(*request), True)
        self.assertIs(img.LoadFromFile(path), True, img.last_error)
        return img

    def test_scale_is_the_smallest_that_still_covers_the_request(self):
        cases = [
            ((800, 600), (1000, 750)),    # 1/4; 1/8 (500 x 375) would be too small
            ((2100, 0), (4000, 3000)),    # 1/2 (2000) is narrower than asked
            ((2000, 1500), (2000, 1500)),  # exactly 1/2
            ((500, 0), (500, 375)),       # 1/8, any height
            ((0, 0), (4000, 3000)),       # no size at all asks for no reduction
            ((0, 376), (1000, 750)),
            ((5000, 5000), (4000, 3000)),  # more than the image: full size
        ]
        for request, size in cases:
            with self.subTest(request=request):
                img = self.load(self.jpeg, *request)
                self.assertEqual((img.Width, img.Height), size)

    def test_request_serves_one_load_and_other_formats_load_in_full(self):
        img = pixavon.Imaging()
        img.draft(800, 600)
        self.assertTrue(img.LoadFromFile(self.png))
        self.assertEqual((img.Width, img.Height), (300, 200))
        self.assertTrue(img.LoadFromFile(self.jpeg))  # the PNG load took the request
        self.assertEqual((img.Width, img.Height), (4000, 3000))
        # From bytes as from a file.
        with open(self.jpeg, "rb") as f:
            data = f.read()
        img.draft(800, 600)
        self.assertTrue(img.LoadFromStream(pixavon.Variant(pixavon.VT_ARRAY | pixavon.VT_UI1, data)))
        self.assertEqual((img.Width, img.Height), (1000, 750))

    def test_draft_result_is_close_to_the_full_decode(self):
        full = self.load(self.jpeg)
        drafted = self.load(self.jpeg, 800, 600)
        for img in (full, drafted):
            self.assertTrue(img.Resize(800, 600, "Fit"))
        a = full.to_numpy().astype(int)
        b = drafted.to_numpy().astype(int)
        self.assertEqual(a.shape, (600, 800, 3))
        self.assertLess(numpy.abs(a - b).mean(), 3)

    def test_bad_sizes(self):
        img = pixavon.Imaging()
        with self.assertRaises(ValueError):
            img.draft(-1, 0)
        with self.assertRaises(ValueError):
            img.draft(0, 1 << 32)
        with self.assertRaises(TypeError):
            img.draft(8.5, 0)
        self.assertTrue(img.LoadFromFile(self.jpeg))  # nothing was recorded
        self.assertEqual(img.Width, 4000)


@unittest.skipUnless(numpy and PIL, "numpy and PIL (python3-numpy, python3-pil) are not installed")
class AutoOrient(unittest.TestCase):
    def stored_picture(self):
        # Blocks of 8 x 8 of one colour each, no two alike: a JPEG at quality
        # 100 without chroma subsampling keeps them, whichever way they lie.
        a = numpy.zeros((24, 40, 3), dtype=numpy.uint8)
        for by in range(3):
            for bx in range(5):
                a[by * 8:by * 8 + 8, bx * 8:bx * 8 + 8] = (40 * bx + 20, 80 * by + 20, 250 if bx == by == 0 else 20)
        return a

    def write(self, path, orientation):
        exif = PIL.Image.Exif()
        exif[0x0112] = orientation
        PIL.Image.fromarray(self.stored_picture(), "RGB").save(path, quality=100, subsampling=0, exif=exif.tobytes())

    def test_orientation_6_turns_clockwise_and_the_tag_becomes_1(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "o6.jpg")
            self.write(path, 6)
            img = pixavon.Imaging()
            self.assertTrue(img.LoadFromFile(path))
            stored = img.to_numpy()
            self.assertEqual(stored.shape, (24, 40, 3))
            self.assertEqual(img.ExifOrientation, "right side, top")
            self.assertIs(img.auto_orient(), True)
            upright = img.to_numpy()
            self.assertEqual(upright.shape, (40, 24, 3))
            self.assertTrue(numpy.array_equal(upright, numpy.rot90(stored, -1)))
            self.assertEqual(img.ExifOrientation, "top, left side")
            self.assertIs(img.auto_orient(), True)  # nothing more to do
            self.assertTrue(numpy.array_equal(img.to_numpy(), upright))
            # Written as JPEG and as PNG and read again (the PNG losslessly),
            # it stays upright: the tag written with it says 1.
            for name in ("out.jpg", "out.png"):
                with self.subTest(name=name):
                    out = os.path.join(d, name)
                    self.assertTrue(img.SaveToFile(out))
                    back = pixavon.Imaging()
                    self.assertTrue(back.LoadFromFile(out))
                    self.assertEqual((back.Width, back.Height), (24, 40))
                    self.assertIs(back.auto_orient(), True)
                    self.assertEqual((back.Width, back.Height), (24, 40))
                    if name.endswith(".png"):
                        self.assertTrue(numpy.array_equal(back.to_numpy(), upright))
                    else:
                        self.assertEqual(back.ExifOrientation, "top, left side")

    def test_whole_file_turns_without_touching_the_working_image(self):
        with tempfile.TemporaryDirectory() as d:
            path, out = os.path.join(d, "o6.jpg"), os.path.join(d, "up.jpg")
            self.write(path, 6)
            with open(path, "rb") as f:
                before = f.read()
            img = pixavon.Imaging()
            self.assertTrue(img.Create(7, 5))
            self.assertIs(img.file_auto_orient(path, out), True)
            self.assertEqual((img.Width, img.Height), (7, 5))
            with open(path, "rb") as f:
                self.assertEqual(f.read(), before)
            up = pixavon.Imaging()
            self.assertTrue(up.LoadFromFile(out))
            self.assertEqual((up.Width, up.Height), (24, 40))
            self.assertEqual(up.ExifOrientation, "top, left side")
            stored = pixavon.Imaging()
            self.assertTrue(stored.LoadFromFile(path))
            # Moving the compressed blocks changes the decoder's rounding only.
            diff = numpy.abs(up.to_numpy().astype(int) - numpy.rot90(stored.to_numpy(), -1).astype(int))
            self.assertLessEqual(diff.max(), 3)
            self.assertIs(img.file_auto_orient(os.path.join(d, "missing.jpg")), False)
            self.assertIn("missing.jpg", img.last_error.text)
            with self.assertRaises(FileNotFoundError):
                pixavon.Imaging(raise_errors=True).file_auto_orient(os.path.join(d, "missing.jpg"))

    def test_without_an_image(self):
        img = pixavon.Imaging()
        self.assertIs(img.auto_orient(), False)
        self.assertEqual(img.last_error.name, "no image")
        with self.assertRaises(pixavon.Error) as cm:
            pixavon.Imaging(raise_errors=True).auto_orient()
        self.assertEqual(cm.exception.last_error.name, "no image")


if __name__ == "__main__":
    unittest.main()
