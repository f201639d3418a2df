"""What an editor and a type checker see: the generated stub beside the
module (current with the member index), py.typed, properties in dir() and
help(), mypy on sample programs and jedi's completion after ``img.``."""
import importlib.util
import os
import pydoc
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest

import pixavon

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PACKAGE = os.path.join(ROOT, "bindings", "python")
MYPY = shutil.which("mypy") or ("/usr/bin/mypy" if os.path.exists("/usr/bin/mypy") else None)
HAVE_JEDI = importlib.util.find_spec("jedi") is not None

GOOD = '''
import io
import pixavon

img = pixavon.Imaging(raise_errors=True)
ok: bool = img.Create(640, 480, False, 0xFFFFFF, 100)
img.LoadFromFile("photo.jpg", 0, False)
img.AdjustBrightness(20)
img.AdjustContrast(10)
img.Resize(800, 600, "Fit", "Bilinear")
img.Resize(800, 600, nResize=1)
img.Crop(0, 0, 100, 100)
img.Rotate(90)
img.FlipHorizontal()
img.SetFont("DejaVu Sans", 24)
img.DrawTextNormal("hello", 10, 10)
img.SetPen(0xFF0000, 100, "Dash", 2)
img.DrawLine(0, 0, 10, 10)
img.PenColor = 0x00FF00
img.JPEGQuality = 90
img.FontBold = True
width: int = img.Width
height: int = img.Height
depth: int = img.BitsPerPixel
mp: float = img.MegaPixels
data: bytes = img.SaveToStream("PNG")
img.LoadFromStream(io.BytesIO(data))
img.LoadFromStream(memoryview(data))
text: str = img.SaveToBase64("JPEG")
img.SaveToFile("out.png")
copy = img.clone()
copy.save_to(io.BytesIO(), "PNG")
err: pixavon.LastError = img.last_error
img.draft(800, 600)
pixels = img.to_numpy()
try:
    img.Resize(1, 1)
except pixavon.NotFoundError as e:
    print(e.reason, e.member, e.code, e.file)
'''

BAD = {
    "misspelt member": ("img.Resise(800, 600)\n", '"Imaging" has no attribute "Resise"'),
    "wrong argument type": ("img.Resize(800, 600, 1.5)\n", "Argument 3"),
    "unknown keyword word": ('img.Resize(800, 600, "Fitt")\n', "Argument 3"),
    "unknown parameter name": ("img.Resize(800, 600, nWdth=3)\n", 'Unexpected keyword argument "nWdth"'),
    "text to a number property": ('img.JPEGQuality = "high"\n', "Incompatible types in assignment"),
}


class Stub(unittest.TestCase):
    def test_stub_is_current_and_typed_marker_ships(self):
        r = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "gen-stubs"), "--check"],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertTrue(os.path.exists(os.path.join(PACKAGE, "pixavon", "py.typed")))
        with open(os.path.join(PACKAGE, "pixavon", "_native.pyi")) as f:
            stub = f.read()
        for _, name, kind, _ in pixavon.members():
            self.assertIn("    def %s(" % name, stub)
        self.assertIn('nResize: Union[Union[int, Literal["Exact", "Fit", "Zoom"]', stub)
        self.assertIn("@JPEGQuality.setter", stub)

    def test_properties_in_dir_and_help(self):
        img = pixavon.Imaging()
        names = dir(img)
        for _, name, kind, _ in pixavon.members():
            self.assertIn(name, names)
        self.assertIsInstance(pixavon.Imaging.Width, property)
        self.assertIsNotNone(pixavon.Imaging.JPEGQuality.fset)
        self.assertIsNone(pixavon.Imaging.Width.fset)
        text = pydoc.render_doc(pixavon.Imaging, renderer=pydoc.plaintext)
        self.assertIn("JPEGQuality", text)
        self.assertIn("Returns the width of the current image in pixels.", text)
        # Other letter cases still reach the members.
        self.assertTrue(img.create(4, 3))
        self.assertEqual(img.width, 4)


@unittest.skipUnless(MYPY, "mypy (Debian package mypy) is not installed")
class Mypy(unittest.TestCase):
    def run_mypy(self, folder, source):
        path = os.path.join(folder, "sample.py")
        with open(path, "w") as f:
            f.write(source)
        # The package through MYPYPATH only: mypy then checks its sources too.
        env = dict(os.environ, MYPYPATH=PACKAGE)
        env.pop("PYTHONPATH", None)
        return subprocess.run([MYPY, "--no-error-summary", "--cache-dir", os.path.join(folder, "cache"),
                               "--python-executable", "/usr/bin/python3", path],
                              capture_output=True, text=True, env=env, cwd=folder)

    def test_sample_passes_and_mistakes_fail(self):
        with tempfile.TemporaryDirectory() as d:
            r = self.run_mypy(d, GOOD)
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            source = GOOD + "".join(line for line, _ in BAD.values())
            r = self.run_mypy(d, source)
            self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
            first_bad = GOOD.count("\n") + 1
            lines = r.stdout.splitlines()
            for i, (what, (line, message)) in enumerate(BAD.items()):
                with self.subTest(what=what):
                    at = "sample.py:%d:" % (first_bad + i)
                    found = [x for x in lines if at in x]
                    self.assertTrue(found and any(message in x for x in found), (what, r.stdout))
            self.assertEqual(len([x for x in lines if ": error:" in x]), len(BAD), r.stdout)


@unittest.skipUnless(HAVE_JEDI, "jedi (Debian package python3-jedi) is not installed")
class Jedi(unittest.TestCase):
    def test_completes_every_member_after_img_dot(self):
        import jedi
        source = "import pixavon\nimg = pixavon.Imaging()\nimg."
        project = jedi.Project(path=PACKAGE, sys_path=[PACKAGE], added_sys_path=[], smart_sys_path=False)
        script = jedi.Script(source, path=os.path.join(tempfile.gettempdir(), "sample.py"), project=project)
        names = {c.name for c in script.complete(3, 4)}
        missing = [m[1] for m in pixavon.members() if m[1] not in names]
        self.assertEqual(missing, [])
        for extra in ("clone", "save_to", "load_from", "to_numpy", "draft", "last_error"):
            self.assertIn(extra, names)
        # And the parameters with their types.
        sig = jedi.Script(source + "Resize(", project=project).get_signatures(3, 11)
        self.assertEqual([p.name for p in sig[0].params][:2], ["nWidth", "nHeight"])


if __name__ == "__main__":
    unittest.main()
