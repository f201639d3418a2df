"""examples/dask_batch.py on a LocalCluster of two worker processes, over a
folder of images the test makes, and every output checked."""
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

import pixavon

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HAVE_DISTRIBUTED = importlib.util.find_spec("distributed") is not None


@unittest.skipUnless(HAVE_DISTRIBUTED, "Dask distributed is not installed (Debian package python3-distributed)")
class DaskBatch(unittest.TestCase):
    def test_batch_on_two_worker_processes(self):
        # Sizes that fit, need shrinking by width or by height, and a PNG with alpha.
        sizes = [(1600, 1200), (1200, 1600), (640, 480), (3000, 500), (500, 3000), (801, 601), (800, 600),
                 (100, 100), (2000, 1000), (1024, 768)]
        expected = {}
        with tempfile.TemporaryDirectory() as d:
            inputs, outputs = os.path.join(d, "in"), os.path.join(d, "out")
            os.mkdir(inputs)
            for i, (w, h) in enumerate(sizes):
                img = pixavon.Imaging()
                self.assertTrue(img.Create(w, h, i == 7, 0x203040 + i * 0x0A0A0A, 100 if i != 7 else 60))
                self.assertTrue(img.DrawEllipseFilled(w // 4, h // 4, w // 2, h // 2, 0x3080F0))
                name = "img%02d.%s" % (i, "png" if i % 2 else "jpg")
                self.assertTrue(img.SaveToFile(os.path.join(inputs, name)))
                scale = min(1.0, 800 / w, 600 / h)
                expected[os.path.splitext(name)[0] + ".png"] = (w, h, scale)
            with open(os.path.join(inputs, "notes.txt"), "w") as f:
                f.write("not an image: the batch leaves it alone\n")
            env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "bindings", "python"))
            r = subprocess.run([sys.executable, os.path.join(ROOT, "examples", "dask_batch.py"), inputs, outputs],
                               capture_output=True, text=True, timeout=600, env=env)
            self.assertEqual(r.returncode, 0, r.stderr[-3000:])
            self.assertIn("10 images on ", r.stdout)
            self.assertEqual(sorted(os.listdir(outputs)), sorted(expected))
            for name, (w, h, scale) in expected.items():
                with self.subTest(name=name):
                    out = pixavon.Imaging()
                    self.assertTrue(out.LoadFromFile(os.path.join(outputs, name)))
                    self.assertEqual(out.FormatOriginal, 3)  # PNG
                    self.assertLessEqual(out.Width, 800)
                    self.assertLessEqual(out.Height, 600)
                    if scale == 1.0:
                        self.assertEqual((out.Width, out.Height), (w, h))
                    else:  # Fit keeps the ratio: one side meets the box
                        self.assertTrue(out.Width == 800 or out.Height == 600, (out.Width, out.Height))
                        self.assertLessEqual(abs(out.Width / out.Height - w / h), 0.02 * w / h)


if __name__ == "__main__":
    unittest.main()
