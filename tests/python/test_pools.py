"""Exceptions that cross process boundaries: every pixavon exception pickles
with its class, reason, member, code and file, so one bad input among good
ones fails only its own task in a process pool, multiprocessing or Dask."""
import concurrent.futures
import importlib.util
import multiprocessing
import os
import pickle
import unittest

import pixavon
from pixavon import _errors

HAVE_DISTRIBUTED = importlib.util.find_spec("distributed") is not None
HERE = os.path.dirname(os.path.abspath(__file__))


def _png(width, height):
    img = pixavon.Imaging()
    assert img.Create(width, height, False, 0x336699, 100)
    return img.SaveToStream("PNG")


def _inputs():
    """Eight streams: seven images and, fifth, a PNG cut short."""
    streams = [_png(20 + i, 10 + i) for i in range(8)]
    streams[4] = streams[4][:60]
    return streams


def shrink(data):
    """A worker's task: load, halve, answer the size."""
    img = pixavon.Imaging(raise_errors=True)
    img.LoadFromStream(data)
    img.Resize(img.Width // 2, img.Height // 2)
    return img.Width, img.Height


EXPECTED = [(10 + i // 2, 5 + i // 2) for i in range(8)]


class Pickling(unittest.TestCase):
    def test_every_class_round_trips_with_its_fields(self):
        last = pixavon.LastError(5, "too large", "Resize: 70000 x 10 exceeds 65536 pixels a side")
        for name in _errors.ALL:
            cls = getattr(pixavon, name)
            with self.subTest(cls=name):
                e = cls(reason="Resize: why", member="Resize", code=5, file="/in/a.png", hresult=0x80020005,
                        last_error=last)
                back = pickle.loads(pickle.dumps(e))
                self.assertIs(type(back), cls)
                self.assertEqual((back.reason, back.member, back.code, back.file, back.hresult, back.last_error),
                                 ("Resize: why", "Resize", 5, "/in/a.png", 0x80020005, last))
                self.assertEqual(str(back), "Resize: why")
                self.assertIsInstance(back, pixavon.Error)
        self.assertTrue(issubclass(pixavon.NotFoundError, FileNotFoundError))
        self.assertTrue(issubclass(pixavon.ArgumentError, TypeError))
        self.assertTrue(issubclass(pixavon.BadArgumentError, ValueError))
        self.assertTrue(issubclass(pixavon.TimeLimitError, TimeoutError))

    def test_raised_failures_have_the_class_of_their_reason(self):
        img = pixavon.Imaging(raise_errors=True)
        cases = [
            (lambda: img.LoadFromFile("/nonexistent/a.png"), pixavon.NotFoundError, "/nonexistent/a.png"),
            (lambda: img.Resize(5, 5), pixavon.NoImageError, None),
            (lambda: img.LoadFromStream(b"not an image at all"), pixavon.UnsupportedFormatError, None),
            (lambda: img.LoadFromStream(_png(30, 20)[:60]), pixavon.DecodeError, None),
        ]
        for call, cls, file in cases:
            with self.subTest(cls=cls.__name__):
                with self.assertRaises(cls) as cm:
                    call()
                self.assertEqual(cm.exception.file, file)
                self.assertTrue(cm.exception.reason)
                self.assertEqual(cm.exception.code, cm.exception.last_error.code)
        with self.assertRaises(pixavon.TooLargeError) as cm:
            img.Create(70000, 10)
        self.assertEqual(cm.exception.member, "Create")

    def test_refused_calls_are_type_errors_naming_the_parameter(self):
        img = pixavon.Imaging()
        self.assertTrue(img.Create(20, 20))
        cases = [
            (lambda: img.Resize(800, 600, nWdth=3), "nWdth", pixavon.DISP_E_UNKNOWNNAME),
            (lambda: img.Resize(1, 2, "Fit", "Bilinear", 5), "at most 4", pixavon.DISP_E_BADPARAMCOUNT),
            (lambda: img.GetColorFromRGB(1, 2), "nB", pixavon.DISP_E_BADPARAMCOUNT),
            (lambda: img.GetColorFromRGB("red", 2, 3), "nR", pixavon.DISP_E_TYPEMISMATCH),
            (lambda: img.Resize(10, 10, nwidth=4), "nWidth", pixavon.DISP_E_BADPARAMCOUNT),
            (lambda: img.Resize(10, object()), "nHeight", pixavon.DISP_E_TYPEMISMATCH),
        ]
        for call, named, hresult in cases:
            with self.subTest(named=named):
                with self.assertRaises(TypeError) as cm:
                    call()
                self.assertIsInstance(cm.exception, pixavon.ArgumentError)
                self.assertIn(named, str(cm.exception))
                self.assertEqual(cm.exception.hresult, hresult)
                self.assertEqual(cm.exception.member, str(cm.exception).split(":")[0])
        self.assertEqual((img.Width, img.Height), (20, 20))

    def test_raising_mode_names_words_and_ranges(self):
        img = pixavon.Imaging(raise_errors=True)
        self.assertTrue(img.Create(20, 20))
        with self.assertRaises(ValueError) as cm:
            img.Resize(10, 10, "Fitt")
        self.assertIsInstance(cm.exception, pixavon.BadArgumentError)
        self.assertIn("nResize", str(cm.exception))
        self.assertIn("Exact, Fit, Zoom", str(cm.exception))
        for call, named in [(lambda: img.Resize(10, 10, 1.5), "nResize"),
                            (lambda: img.Rotate("ninety"), "nDegrees"),
                            (lambda: img.LoadFromStream("not bytes"), "pStream"),
                            (lambda: img.DrawRectangle(1, 1, 5, 5, b"red"), "nFillColor")]:
            with self.subTest(named=named):
                with self.assertRaises(TypeError) as cm:
                    call()
                self.assertIsInstance(cm.exception, pixavon.ArgumentError)
                self.assertIn(named, str(cm.exception))
        # The default object keeps the member's own answers.
        plain = pixavon.Imaging()
        self.assertTrue(plain.Create(20, 20))
        self.assertIs(plain.Resize(10, 10, "Fitt"), True)
        self.assertIs(plain.Resize(8, 8, 1.5), True)


class Pools(unittest.TestCase):
    def check(self, outcomes):
        self.assertEqual(len(outcomes), 8)
        for i, outcome in enumerate(outcomes):
            if i == 4:
                self.assertIsInstance(outcome, pixavon.DecodeError)
                self.assertEqual(outcome.member, "LoadFromStream")
                self.assertEqual(outcome.code, 4)
                self.assertIn("LoadFromStream", outcome.reason)
            else:
                self.assertEqual(outcome, EXPECTED[i])

    def test_process_pool_executor(self):
        with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
            futures = [pool.submit(shrink, data) for data in _inputs()]
            outcomes = []
            for f in futures:
                try:
                    outcomes.append(f.result(timeout=120))
                except pixavon.Error as e:
                    outcomes.append(e)
        self.check(outcomes)

    def test_multiprocessing_pool_returns_promptly(self):
        with multiprocessing.Pool(2) as pool:
            pending = [pool.apply_async(shrink, (data,)) for data in _inputs()]
            outcomes = []
            for p in pending:
                try:
                    outcomes.append(p.get(timeout=120))
                except pixavon.Error as e:
                    outcomes.append(e)
            # map_async ends with the one failure, not a hang.
            with self.assertRaises(pixavon.DecodeError):
                pool.map_async(shrink, _inputs()).get(timeout=120)
        self.check(outcomes)

    @unittest.skipUnless(HAVE_DISTRIBUTED, "Dask distributed is not installed (Debian package python3-distributed)")
    def test_dask_worker_process_reraises_the_same_class(self):
        from dask.distributed import Client, LocalCluster
        # The worker process imports this module to run shrink.
        path = os.environ.get("PYTHONPATH", "")
        os.environ["PYTHONPATH"] = HERE + (os.pathsep + path if path else "")
        try:
            with LocalCluster(n_workers=1, threads_per_worker=2, processes=True, dashboard_address=None) as cluster, \
                    Client(cluster) as client:
                futures = client.map(shrink, _inputs(), pure=False)
                outcomes = []
                for f in futures:
                    try:
                        outcomes.append(f.result(timeout=120))
                    except pixavon.Error as e:
                        outcomes.append(e)
        finally:
            os.environ["PYTHONPATH"] = path
        self.check(outcomes)


if __name__ == "__main__":
    unittest.main()
