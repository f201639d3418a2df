import os
import subprocess
import tempfile
import unittest

RUNNER = os.environ.get("PIXAVON_RUNNER")


@unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
class Runner(unittest.TestCase):
    def run_lines(self, *lines, strict=False):
        args = [RUNNER] + (["--strict"] if strict else [])
        for line in lines:
            args += ["-e", line]
        return subprocess.run(args, capture_output=True, text=True, timeout=60)

    def test_statements_literals_and_variables(self):
        r = self.run_lines(
            'Print GetColorFromRGB(255, 136, 0), IsLoaded   \' a comment',
            'c = GetColorFromHTML("#FF8800")',
            'SetBackgroundColor c, 50',
            'Print BackgroundColor, BackgroundOpacity, "say ""hi""", 1.5, &HFF, True',
            'SetBackgroundColor , 7',
            'Print BackgroundColor, BackgroundOpacity')
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.splitlines(), [
            "35071 False", "35071 50 say \"hi\" 1.5 255 True", "0 7"])

    def test_script_file_and_members_listing(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "s.txt")
            with open(path, "w") as f:
                f.write("' colours\n\nPrint GetColorFromCMYK(0, 0, 0, 50)\n")
            r = subprocess.run([RUNNER, path], capture_output=True, text=True, timeout=60)
        self.assertEqual((r.returncode, r.stdout), (0, "8421504\n"), r.stderr)
        r = subprocess.run([RUNNER, "--members"], capture_output=True, text=True, timeout=60)
        rows = r.stdout.splitlines()
        self.assertEqual(len(rows), 395)
        self.assertTrue(rows[0].startswith("1\tStraighten\tmethod\t"))
        self.assertEqual(rows[-1].split("\t")[:3], ["408", "StreamLength", "get"])

    def test_bad_scripts_stop_before_running(self):
        cases = [
            (["Print 1", "Frobnicate 2"], 2, "unknown member"),
            (["Print 1", "GetColorFromRGB 1, 2"], 2, "needs 3 arguments"),
            (["Print 1", "GetColorFromRGB 1, 2, 3, 4"], 2, "at most 3"),
            (["Print 1", 'Print "open'], 2, "not closed"),
            (["Print 1", "Width = 5"], 2, "cannot be set"),
            (["Print 1", "Print nothing"], 2, "unknown member or variable"),
        ]
        for lines, status, reason in cases:
            r = self.run_lines(*lines)
            self.assertEqual(r.returncode, status, lines)
            self.assertEqual(r.stdout, "", "nothing runs before the check: %r" % lines)
            self.assertIn("line 2", r.stderr)
            self.assertIn(reason, r.stderr)


@unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
class RunnerMissingArguments(unittest.TestCase):
    def run_lines(self, *lines):
        args = [RUNNER]
        for line in lines:
            args += ["-e", line]
        return subprocess.run(args, capture_output=True, text=True, timeout=60)

    def test_empty_position_of_a_required_variant_takes_its_default(self):
        cases = [
            # an empty nFillColor draws black
            ("DrawRectangleFilled 0, 0, 4, 4, ", 0, "True 0"),
            ("DrawRectangleFilled 0, 0, 4, 4, , 100", 0, "True 0"),
            ("DrawRectangleFilled 0, 0, 4, 4, 255", 0, "True 255"),
        ]
        for line, code, out in cases:
            r = self.run_lines("Create 4, 4, False, &HFFFFFF",
                               "Print " + line.replace("DrawRectangleFilled ", "DrawRectangleFilled(") + ")",
                               "Print GetPixelColor(1, 1)")
            self.assertEqual(r.returncode, code, (line, r.stderr))
            self.assertEqual(" ".join(r.stdout.split()), out, line)

    def test_left_out_required_arguments_are_refused(self):
        for line in ["DrawRectangleFilled 0, 0, 4, 4", "DrawRectangleFilled 0, 0, 4, , 0"]:
            r = self.run_lines("Create 4, 4", line)
            self.assertNotEqual(r.returncode, 0, line)
