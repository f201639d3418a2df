"""Runs every example, as a runner script and as Python, the way the README says:
from a folder holding build/demo/sample.jpg."""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

import pixavon

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RUNNER = os.environ.get("PIXAVON_RUNNER")
MAKE_SAMPLE = os.environ.get("PIXAVON_MAKE_SAMPLE")

OUTPUTS = {
    "thumbnail": ("build/examples/thumbnail.jpg", 2, (320, 240), False),
    "badge": ("build/examples/badge.png", 3, (240, 240), True),
    "contact_sheet": ("build/examples/contact_sheet.jpg", 2, (660, 520), False),
    "base64": ("build/examples/from_base64.png", 3, (200, 150), True),
    "typical": ("build/demo/result.png", 3, (800, 600), True),
}


@unittest.skipUnless(RUNNER and MAKE_SAMPLE, "needs the runner and the sample maker")
class Examples(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        os.makedirs(os.path.join(cls.dir.name, "build", "demo"))
        subprocess.run([MAKE_SAMPLE, os.path.join(cls.dir.name, "build", "demo", "sample.jpg")], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def check_output(self, name):
        path, fmt, size, transparent = OUTPUTS[name]
        img = pixavon.Imaging()
        self.assertTrue(img.LoadFromFile(os.path.join(self.dir.name, path)), path)
        self.assertEqual(img.FormatOriginal, fmt)
        self.assertEqual((img.Width, img.Height), size)
        return img

    def test_every_example_is_covered(self):
        names = {os.path.splitext(os.path.basename(p))[0] for p in glob.glob(os.path.join(ROOT, "examples", "*.pxs"))}
        self.assertEqual(names, set(OUTPUTS))

    def test_scripts(self):
        # On a fresh tree: the scripts make their output folder themselves.
        shutil.rmtree(os.path.join(self.dir.name, "build", "examples"), ignore_errors=True)
        for name in OUTPUTS:
            with self.subTest(name=name):
                r = subprocess.run([RUNNER, "--strict", os.path.join(ROOT, "examples", name + ".pxs")],
                                   cwd=self.dir.name, capture_output=True, text=True, timeout=300)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.check_output(name)

    def test_python(self):
        env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "bindings", "python"))
        for name in OUTPUTS:
            script = os.path.join(ROOT, "examples", name + ".py")
            if not os.path.exists(script):
                continue
            with self.subTest(name=name):
                r = subprocess.run([sys.executable, script], cwd=self.dir.name, capture_output=True, text=True,
                                   env=env, timeout=300)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.check_output(name)

    def test_results_look_right(self):
        subprocess.run([RUNNER, os.path.join(ROOT, "examples", "badge.pxs")], cwd=self.dir.name, check=True,
                       capture_output=True)
        badge = self.check_output("badge")
        self.assertTrue(badge.IsTransparent)
        self.assertEqual(badge.GetPixelColor(120, 40), 0xD96F1E)  # the blue disc
        subprocess.run([RUNNER, os.path.join(ROOT, "examples", "typical.pxs")], cwd=self.dir.name, check=True,
                       capture_output=True)
        result = self.check_output("typical")
        # The same request without the caption: the images differ only where the text was drawn.
        plain = pixavon.Imaging()
        plain.LoadFromFile(os.path.join(self.dir.name, "build", "demo", "sample.jpg"))
        plain.AdjustBrightness(20)
        plain.Resize(800, 600, "Fit")
        inside = sum(result.GetPixelColor(x, y) != plain.GetPixelColor(x, y)
                     for x in range(0, 300, 2) for y in range(0, 50, 2))
        outside = sum(result.GetPixelColor(x, y) != plain.GetPixelColor(x, y)
                      for x in range(0, 800, 7) for y in range(80, 600, 7))
        self.assertGreater(inside, 50)
        self.assertEqual(outside, 0)


class Interpreters(unittest.TestCase):
    """Scripts that need numpy or Dask name their interpreter: on one that
    cannot import the module they end with a sentence, not a traceback, and
    PYTHON= starts them again on another."""

    BARE = ["/usr/bin/python3", "-S"]  # no site packages: neither numpy nor Dask

    def env(self, **extra):
        env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "bindings", "python"))
        env.pop("PYTHON", None)
        env.update(extra)
        return env

    def test_missing_module_is_a_sentence(self):
        with tempfile.TemporaryDirectory() as d:
            for script, module, package in [
                (os.path.join(ROOT, "scripts", "gallery"), "numpy", "python3-numpy"),
                (os.path.join(ROOT, "examples", "dask_batch.py"), "distributed", "python3-distributed"),
            ]:
                with self.subTest(script=os.path.basename(script)):
                    r = subprocess.run(self.BARE + [script, d, os.path.join(d, "out")], capture_output=True,
                                       text=True, env=self.env(), timeout=120)
                    self.assertEqual(r.returncode, 1, r.stderr)
                    self.assertNotIn("Traceback", r.stderr)
                    self.assertIn("needs %s (Debian package %s)" % (module, package), r.stderr)
                    self.assertIn("/usr/bin/python3", r.stderr)
                    self.assertIn("PYTHON=", r.stderr)

    def test_python_names_the_interpreter(self):
        with tempfile.TemporaryDirectory() as d:
            probe = os.path.join(d, "probe.py")
            with open(probe, "w") as f:
                f.write("import sys\nfrom pixavon._interpreter import require\n"
                        "require('probe', ('numpy', 'python3-numpy'))\nimport numpy\nprint('numpy from', sys.flags.no_site)\n")
            r = subprocess.run(self.BARE + [probe], capture_output=True, text=True, timeout=120,
                               env=self.env(PYTHON="/usr/bin/python3"))
            self.assertEqual((r.returncode, r.stdout.strip()), (0, "numpy from 0"), r.stderr)
