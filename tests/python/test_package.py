"""The Python package's own surface: version, failure reasons, raising
objects, paths, pixels without files, options, signatures, threads."""
import inspect
import os
import pathlib
import re
import sys
import tempfile
import threading
import time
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


class VersionAndOptions(unittest.TestCase):
    def test_version(self):
        self.assertRegex(pixavon.__version__, r"^\d+\.\d+\.\d+$")

    def test_options_round_trip_and_environment(self):
        self.assertIsNone(pixavon.get_option("packaging_test_unset"))
        pixavon.set_option("packaging_test", "a value ü")
        self.assertEqual(pixavon.get_option("packaging_test"), "a value ü")
        with self.assertRaises(ValueError):
            pixavon.set_option("Not A Name", "1")
        os.environ["PIXAVON_PACKAGING_TEST_ENV"] = "from env"
        try:
            self.assertEqual(pixavon.get_option("packaging_test_env"), "from env")
        finally:
            del os.environ["PIXAVON_PACKAGING_TEST_ENV"]


class LastErrorAndRaising(unittest.TestCase):
    def test_last_error_after_success_is_empty(self):
        img = pixavon.Imaging()
        self.assertTrue(img.Create(4, 3))
        err = img.last_error
        self.assertEqual((err.code, err.name, err.text), (0, "none", ""))
        self.assertFalse(err)

    def test_default_object_answers_failure_values(self):
        img = pixavon.Imaging()
        self.assertIs(img.LoadFromFile("/nonexistent/missing.jpg"), False)
        self.assertIs(img.Resize(-5, 10), False)
        self.assertIs(img.Resize(10, 10), False)  # nothing loaded

    def test_raising_object(self):
        img = pixavon.Imaging(raise_errors=True)
        with self.assertRaises(FileNotFoundError) as cm:
            img.LoadFromFile("/nonexistent/missing.jpg")
        self.assertEqual(cm.exception.filename, "/nonexistent/missing.jpg")
        with self.assertRaises(FileNotFoundError):
            img.LoadFromFile(pathlib.Path("/nonexistent/missing.jpg"))
        with self.assertRaises(ValueError) as cm:
            img.Resize(-5, 10)
        self.assertIn("nWidth", str(cm.exception))
        with self.assertRaises(ValueError):
            img.Resize(10, nHeight=-1)
        with self.assertRaises(pixavon.Error) as cm:
            img.Resize(10, 10)  # nothing loaded
        self.assertIn("Resize", str(cm.exception))
        # Successes and answers that are facts do not raise.
        self.assertIs(img.Create(20, 10), True)
        self.assertIs(img.Resize(10, 5), True)
        self.assertEqual(img.GetColorFromRGB(0, 0, 0), 0)
        self.assertEqual(img.Width, 10)


class Keywords(unittest.TestCase):
    def test_unknown_word_raises_with_the_known_ones(self):
        img = pixavon.Imaging(raise_errors=True)
        self.assertTrue(img.Create(40, 40))
        with self.assertRaises(ValueError) as cm:
            img.Resize(800, 800, "Fitt")
        self.assertIn("nResize", str(cm.exception))
        self.assertIn("Exact, Fit, Zoom", str(cm.exception))
        with self.assertRaises(ValueError):
            img.Resize(8, 8, nResample="Bicubicc")
        self.assertIs(img.Resize(20, 10, "fit", "Bilinear"), True)  # any letter case
        self.assertEqual((img.Width, img.Height), (10, 10))
        # The default object keeps the member's answer: an unknown word means the default (Exact).
        plain = pixavon.Imaging()
        self.assertTrue(plain.Create(40, 40))
        self.assertIs(plain.Resize(20, 10, "Fitt"), True)
        self.assertEqual((plain.Width, plain.Height), (20, 10))

    def test_help_lists_the_words(self):
        doc = pixavon.Imaging().Resize.__doc__
        self.assertIn("Exact = 0, Fit = 1, Zoom = 2", doc)
        self.assertIn("nResize (optional; default Exact (0))", doc)
        self.assertIn("NearestNeighbor = 4", doc)

    def test_extended_format_words_are_left_to_the_library(self):
        # With formats=extended the conversion knows formats the table does
        # not list: the raising object lets the library decide.
        img = pixavon.Imaging(raise_errors=True)
        self.assertTrue(img.Create(8, 8))
        with self.assertRaises(ValueError):
            img.SaveToStream("WebP")
        before = pixavon.get_option("formats")
        pixavon.set_option("formats", "extended")
        try:
            self.assertEqual(img.SaveToStream("WebP")[8:12], b"WEBP")
            # An unknown word gets the conversion's answer: the default, the image's own format.
            self.assertEqual(img.SaveToStream("WebQ"), img.SaveToStream())
        finally:
            pixavon.set_option("formats", before or "")

    def test_help_says_what_each_word_does(self):
        doc = pixavon.Imaging().Resize.__doc__
        self.assertIn("Fit (1): shrinks, keeping the aspect ratio", doc)
        self.assertIn("Exact (0): stretches", doc)
        self.assertIn("NearestNeighbor (4): box filter", doc)
        # Every keyword parameter of every member, e.g. the pen cap of SetPen.
        self.assertIn("Round (2): the ends of dashes are rounded", pixavon.Imaging().SetPen.__doc__)

    def test_tables_match_the_conversion_and_every_word_has_a_meaning(self):
        # The words come from the library (pxMemberParamKeywords): each
        # parameter's table is one of the conversion's tables, word for word,
        # and every word of every table has its sentence in _meanings.
        source = pathlib.Path(__file__).resolve().parents[2] / "src" / "component" / "convert.cpp"
        tables = {}
        for name, body in re.findall(r"PX_TABLE\(k(\w+),(.*?)\)\n", source.read_text(), re.S):
            tables[name] = [(w, int(v)) for w, v in re.findall(r'\{"(\w+)", (-?\d+)\}', body)]
        self.assertGreaterEqual(len(tables), 20)
        from pixavon import _meanings, _native
        seen = set()
        for m in _native._MEMBERS:
            for param, table in m["keywords"].items():
                name = _meanings.table_name(w for w, _ in table)
                self.assertEqual(table, tables.get(name), (m["name"], param))
                seen.add(name)
        self.assertTrue({"Resize", "Format", "Interpolation", "Anchor", "TriState"} <= seen, seen)
        self.assertEqual(sorted(_meanings.MEANINGS), sorted(tables))
        for name, entries in tables.items():
            self.assertEqual(sorted(_meanings.MEANINGS[name]), sorted(w for w, _ in entries), name)
            for word, _ in entries:
                self.assertTrue(_meanings.meaning(name, word), (name, word))
        resize = _native._BY_NAME["resize"]
        self.assertEqual(resize["keywords"]["nResize"], [("Exact", 0), ("Fit", 1), ("Zoom", 2)])
        self.assertNotIn("nWidth", resize["keywords"])


class Paths(unittest.TestCase):
    def test_pathlike_arguments(self):
        with tempfile.TemporaryDirectory() as d:
            path = pathlib.Path(d) / "p.png"
            img = pixavon.Imaging()
            self.assertTrue(img.Create(5, 4))
            self.assertIs(img.SaveToFile(path), True)
            back = pixavon.Imaging()
            self.assertIs(back.LoadFromFile(path), True)
            self.assertEqual((back.Width, back.Height), (5, 4))


class Signatures(unittest.TestCase):
    def test_signature_and_help(self):
        img = pixavon.Imaging()
        sig = inspect.signature(img.Resize)
        self.assertEqual(list(sig.parameters), ["nWidth", "nHeight", "nResize", "nResample"])
        self.assertIs(sig.parameters["nWidth"].default, inspect.Parameter.empty)
        self.assertIs(sig.parameters["nResize"].default, pixavon.Missing)
        self.assertIn("Resizes the image.", img.Resize.__doc__)
        self.assertEqual(img.resize(1, 1), False)  # any letter case still finds the member

    def test_every_method_has_a_signature(self):
        img = pixavon.Imaging()
        for dispid, name, kind, params in pixavon.members():
            if kind == "method":
                self.assertEqual(list(inspect.signature(getattr(img, name)).parameters), params, name)


class PixelBytes(unittest.TestCase):
    def test_rows_from_the_top_without_numpy(self):
        img = pixavon.Imaging()
        self.assertTrue(img.Create(3, 2, False, 0x000000, 100))
        img.SetPixel(0, 0, 0x0000FF)  # red (0x00BBGGRR), top-left
        img.SetPixel(2, 1, 0xFF0000)  # blue, bottom-right
        self.assertEqual(img.to_bytes(), bytes([255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255]))
        self.assertTrue(img.Create(1, 1, True, 0x00FF00, 50))
        self.assertEqual(len(img.to_bytes()), 4)
        with self.assertRaises(pixavon.Error):
            pixavon.Imaging().to_bytes()


@unittest.skipUnless(numpy, "numpy (python3-numpy) is not installed")
class Pixels(unittest.TestCase):
    def test_to_numpy_orientation_and_channels(self):
        img = pixavon.Imaging()
        self.assertTrue(img.Create(3, 2, False, 0x000000, 100))
        img.SetPixel(0, 0, 0x0000FF)  # red (0x00BBGGRR), top-left
        img.SetPixel(2, 1, 0xFF0000)  # blue, bottom-right
        a = img.to_numpy()
        self.assertEqual(a.shape, (2, 3, 3))
        self.assertEqual(a.dtype, numpy.uint8)
        self.assertEqual(a[0, 0].tolist(), [255, 0, 0])
        self.assertEqual(a[1, 2].tolist(), [0, 0, 255])
        self.assertEqual(a[0, 1].tolist(), [0, 0, 0])

    def test_round_trip_rgb_rgba_gray_and_views(self):
        rng = numpy.random.default_rng(7)
        for shape in [(5, 7, 3), (4, 9, 4), (6, 2)]:
            a = rng.integers(0, 256, size=shape, dtype=numpy.uint8)
            img = pixavon.from_numpy(a)
            self.assertEqual((img.Width, img.Height), (shape[1], shape[0]))
            b = img.to_numpy()
            expect = numpy.repeat(a[:, :, None], 3, axis=2) if a.ndim == 2 else a
            self.assertTrue(numpy.array_equal(b, expect), shape)
            self.assertEqual(img.BitsPerPixel, 32 if expect.shape[2] == 4 else 24)
        # A strided view (every other column, flipped rows) is taken as it looks.
        base = rng.integers(0, 256, size=(6, 10, 3), dtype=numpy.uint8)
        view = base[::-1, ::2]
        self.assertTrue(numpy.array_equal(pixavon.from_numpy(view).to_numpy(), view))

    def test_pixels_reach_members_and_files(self):
        a = numpy.zeros((2, 2, 3), dtype=numpy.uint8)
        a[0, 1] = (10, 20, 30)
        img = pixavon.from_numpy(a)
        self.assertEqual(img.GetPixelColor(1, 0), 30 << 16 | 20 << 8 | 10)
        with tempfile.TemporaryDirectory() as d:
            self.assertTrue(img.SaveToFile(os.path.join(d, "a.png")))

    def test_bad_arrays_and_no_image(self):
        with self.assertRaises(TypeError):
            pixavon.from_numpy(numpy.zeros((2, 2, 3), dtype=numpy.float32))
        with self.assertRaises(ValueError):
            pixavon.from_numpy(numpy.zeros((2, 2, 2), dtype=numpy.uint8))
        with self.assertRaises(pixavon.Error):
            pixavon.from_numpy(numpy.zeros((0, 2, 3), dtype=numpy.uint8))
        with self.assertRaises(pixavon.Error):
            pixavon.Imaging().to_numpy()

    def test_failed_set_keeps_the_image(self):
        img = pixavon.from_numpy(numpy.full((3, 4, 3), 9, dtype=numpy.uint8))
        with self.assertRaises(pixavon.Error):
            img.set_pixels(numpy.zeros((1, 70000, 3), dtype=numpy.uint8))
        self.assertNotEqual(img.last_error.code, 0)
        self.assertEqual(img.to_numpy().shape, (3, 4, 3))

    @unittest.skipUnless(PIL, "PIL (python3-pil) is not installed")
    def test_pil_round_trip(self):
        im = PIL.Image.new("RGBA", (6, 3), (1, 2, 3, 128))
        img = pixavon.from_pil(im)
        self.assertEqual((img.Width, img.Height, img.BitsPerPixel), (6, 3, 32))
        back = img.to_pil()
        self.assertEqual((back.mode, back.size, back.getpixel((5, 2))), ("RGBA", (6, 3), (1, 2, 3, 128)))
        p = pixavon.from_pil(PIL.Image.new("P", (2, 2)))
        self.assertEqual(p.to_pil().mode, "RGB")


@unittest.skipUnless(numpy, "numpy (python3-numpy) is not installed")
class Threads(unittest.TestCase):
    def test_calls_release_the_interpreter_lock(self):
        # Two threads enter a long member call together. Were the interpreter
        # lock held during a call, the second thread could not even record
        # its start before the first call returned: the spans would not overlap.
        rng = numpy.random.default_rng(1)
        images = [pixavon.from_numpy(rng.integers(0, 256, (1500, 1500, 3), dtype=numpy.uint8)) for _ in range(2)]
        barrier = threading.Barrier(2)
        spans = [None, None]

        def work(n):
            barrier.wait()
            start = time.perf_counter()
            self.assertTrue(images[n].FilterBlurGaussian(20, 20))
            spans[n] = (start, time.perf_counter())

        threads = [threading.Thread(target=work, args=(n,)) for n in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        (a0, a1), (b0, b1) = spans
        self.assertLess(max(a0, b0), min(a1, b1), spans)

    def test_another_thread_completes_calls_during_a_long_call(self):
        # With a switch interval far longer than the test, a thread that holds
        # the interpreter lock keeps it until it blocks. The long member's
        # thread blocks nowhere but in the foreign call: the other thread can
        # finish calls while it runs only because ctypes releases the lock there.
        rng = numpy.random.default_rng(2)
        big = pixavon.from_numpy(rng.integers(0, 256, (1200, 1200, 3), dtype=numpy.uint8))
        small = pixavon.Imaging()
        self.assertTrue(small.Create(64, 48, False, 0x102030, 100))
        entering, finished = threading.Event(), threading.Event()

        def long_call():
            entering.set()
            big.FilterMedian(9)
            finished.set()

        interval = sys.getswitchinterval()
        sys.setswitchinterval(1000.0)
        try:
            worker = threading.Thread(target=long_call)
            worker.start()
            entering.wait()
            during = 0
            while not finished.is_set():
                self.assertTrue(small.AdjustBrightness(1))
                self.assertEqual(small.Width, 64)
                if not finished.is_set():
                    during += 1
            worker.join()
        finally:
            sys.setswitchinterval(interval)
        self.assertGreaterEqual(during, 3)

    def test_objects_on_two_threads(self):
        results = {}

        def work(n):
            img = pixavon.Imaging()
            img.Create(300 + n, 200, False, 0x102030, 100)
            img.FilterBlurGaussian(3, 3)
            img.Resize(100, 50)
            results[n] = (img.Width, img.Height, img.GetPixelColor(10, 10))

        threads = [threading.Thread(target=work, args=(n,)) for n in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, {n: (100, 50, 0x102030) for n in range(4)})


if __name__ == "__main__":
    unittest.main()
