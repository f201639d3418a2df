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
class RunnerUnderHostileInput(unittest.TestCase):
    def test_policy_is_printed(self):
        env = dict(os.environ)
        env.pop("PIXAVON_POLICY", None)
        r = subprocess.run([RUNNER, "--policy"], capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("max_input_pixels = 268402689\n", r.stdout)
        self.assertIn("blocked_addresses = linklocal,wildcard\n", r.stdout)
        env["PIXAVON_POLICY"] = "strict"
        env["PIXAVON_MAX_INPUT_PIXELS"] = "1000"
        r = subprocess.run([RUNNER, "--policy"], capture_output=True, text=True, timeout=60, env=env)
        self.assertIn("policy = strict\n", r.stdout)
        self.assertIn("max_input_pixels = 1000\n", r.stdout)
        self.assertIn("max_download_bytes = 100000000\n", r.stdout)

    def test_deep_nesting_is_a_script_error(self):
        line = "Print " + "Len(" * 5000 + "1" + ")" * 5000
        r = subprocess.run([RUNNER, "-e", line], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 2)
        self.assertIn("nested deeper than 32", r.stderr)

    def test_files_are_regular_and_writes_never_follow_links(self):
        with tempfile.TemporaryDirectory() as d:
            fifo = os.path.join(d, "pipe")
            os.mkfifo(fifo)
            r = subprocess.run([RUNNER, "-e", 'x = ReadFile("%s")' % fifo, "-e", "Print Len(x)"],
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 1)
            self.assertIn("cannot read", r.stderr)
            out = os.path.join(d, "out.bin")
            r = subprocess.run([RUNNER, "-e", "Create 4, 4", "-e", "x = SaveToStream(3)",
                                "-e", 'WriteFile "%s", x' % out, "-e", 'WriteFile "%s", x' % fifo],
                               capture_output=True, text=True, timeout=60)
            self.assertEqual(r.returncode, 1)
            self.assertIn("cannot write", r.stderr)
            with open(out, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            self.assertEqual(sorted(os.listdir(d)), ["out.bin", "pipe"])
