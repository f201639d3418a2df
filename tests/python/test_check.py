"""The tree checks of scripts/check refuse what they are meant to refuse."""
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

ROOT = pathlib.Path(__file__).resolve().parents[2]


class TreeChecks(unittest.TestCase):
    def tree(self, files):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        root = pathlib.Path(d.name)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        return root

    def run_script(self, script, root):
        return subprocess.run([str(ROOT / "scripts" / script), str(root)], capture_output=True, text=True, timeout=120)

    def test_layer_order(self):
        cases = [
            ("a family includes core and engine", {"src/filters/a.cpp": '#include "core/region.h"\n#include "engine/engine.h"\n'}, 0, None),
            ("compose includes two families", {"src/compose/a.cpp": '#include "draw/pen.h"\n#include "filters/x.h"\n'}, 0, None),
            ("core reaches up into a family", {"src/core/a.cpp": '#include "filters/convolution.h"\n'}, 1, "higher layer filters"),
            ("a family includes a peer", {"src/draw/a.cpp": '#include "filters/x.h"\n'}, 1, "from the family filters"),
            ("platform includes the engine", {"src/platform/a.h": '#include "engine/engine.h"\n'}, 1, "higher layer engine"),
            ("a folder with no layer", {"src/misc/a.cpp": "int x;\n"}, 1, "has no layer"),
        ]
        for name, files, status, message in cases:
            with self.subTest(name):
                r = self.run_script("check-layers", self.tree(files))
                self.assertEqual(r.returncode, status, r.stdout + r.stderr)
                if message:
                    self.assertIn(message, r.stdout)

    @unittest.skipUnless(shutil.which("clang-format"), "clang-format is not installed")
    def test_formatting(self):
        style = (ROOT / ".clang-format").read_text()
        tidy = {".clang-format": style, "src/core/a.cpp": "int Add(int a, int b) { return a + b; }\n"}
        self.assertEqual(self.run_script("check-format", self.tree(tidy)).returncode, 0)
        untidy = {".clang-format": style, "src/core/a.cpp": "int  Add( int a,int b ){return a+b;}\n"}
        r = self.run_script("check-format", self.tree(untidy))
        self.assertEqual(r.returncode, 1)
        self.assertIn("src/core/a.cpp", r.stdout)


if __name__ == "__main__":
    unittest.main()
