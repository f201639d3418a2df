import os
import re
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


@unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
class RealJobs(unittest.TestCase):
    def run_runner(self, *args, stdin=None, cwd=None):
        return subprocess.run([RUNNER, *args], capture_output=True, text=True, timeout=300, input=stdin, cwd=cwd)

    def test_false_answers_are_reported_and_fail_the_run(self):
        r = self.run_runner("-e", "Print 1", "-e", "Resize 10, 10", "-e", "Print 2")
        self.assertEqual((r.returncode, r.stdout), (1, "1\n2\n"), r.stderr)
        self.assertIn("line 2: Resize 10, 10", r.stderr)
        self.assertIn("Resize answered False", r.stderr)
        r = self.run_runner("--strict", "-e", "Print 1", "-e", "Resize 10, 10", "-e", "Print 2")
        self.assertEqual((r.returncode, r.stdout), (1, "1\n"), r.stderr)

    def test_version_and_script_from_standard_input(self):
        r = self.run_runner("--version")
        self.assertRegex(r.stdout, r"^pixavon \d+\.\d+\.\d+\n$")
        r = self.run_runner("-", stdin="Print GetColorFromRGB(1, 0, 0)\n")
        self.assertEqual((r.returncode, r.stdout), (0, "1\n"), r.stderr)
        self.assertIn("standard input", self.run_runner("--help").stdout)

    def test_batch_in_two_processes(self):
        with tempfile.TemporaryDirectory() as d:
            inputs, make = [], []
            for i in range(20):
                inputs.append(os.path.join(d, "in%02d.png" % i))
                make += ["-e", "Create %d, 30, False, &H%06X, 100" % (20 + i, i * 4000),
                         "-e", 'SaveToFile "%s"' % inputs[-1]]
            r = self.run_runner("--strict", *make)
            self.assertEqual(r.returncode, 0, r.stderr)
            broken = os.path.join(d, "broken.png")
            with open(broken, "wb") as f:
                f.write(b"\x89PNG\r\n\x1a\n not really")
            script = os.path.join(d, "job.pxs")
            with open(script, "w") as f:
                f.write('LoadFromFile InputFile\nResize 10, 10\nSaveToFile OutputFile\nPrint InputName, Width\n')
            out = os.path.join(d, "out")
            r = self.run_runner("--jobs", "2", "--output-dir", out, "--output-ext", ".jpg", script,
                                *inputs[:10], broken, *inputs[10:])
            self.assertEqual(r.returncode, 1, r.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["in%02d.jpg" % i for i in range(20)])
            # Without --strict the broken input's run goes on after the failed load.
            self.assertEqual(sorted(r.stdout.splitlines()), ["broken.png 0"] + ["in%02d.png 10" % i for i in range(20)])
            # The broken input is named with the line that failed, and in the summary.
            self.assertIn(broken + ": line 1: LoadFromFile InputFile", r.stderr)
            self.assertIn("1 of 21 inputs failed:\n  " + broken, r.stderr)
            # Without the broken input the batch succeeds.
            r = self.run_runner("-j", "2", "--output-dir", out, script, *inputs[:3])
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.exists(os.path.join(out, "in00.png")))

    def test_batch_names_an_input_whose_process_is_killed(self):
        # Under a one-second CPU limit a large input's run is killed; it alone
        # fails, named with the signal, and the inputs after it still run in
        # a new process (each input has its own process under a CPU limit).
        import resource
        with tempfile.TemporaryDirectory() as d:
            small, big = [os.path.join(d, n) for n in ("a.bmp", "c.bmp")], os.path.join(d, "b.bmp")
            make = []
            for path, size in [(small[0], 16), (big, 4000), (small[1], 16)]:
                make += ["-e", "Create %d, %d" % (size, size), "-e", 'SaveToFile "%s"' % path]
            self.assertEqual(self.run_runner("--strict", *make).returncode, 0)
            script = os.path.join(d, "slow.pxs")
            with open(script, "w") as f:
                f.write("LoadFromFile InputFile\n" + "AdjustBrightness 1\n" * 400 + "SaveToFile OutputFile\n")

            def limit():
                resource.setrlimit(resource.RLIMIT_CPU, (1, 1))
            out = os.path.join(d, "out")
            r = subprocess.run([RUNNER, "--jobs", "1", "--output-dir", out, "--output-ext", ".png", script,
                                small[0], big, small[1]], capture_output=True, text=True, timeout=120,
                               preexec_fn=limit)
            self.assertEqual(r.returncode, 1, r.stderr)
            self.assertRegex(r.stderr, re.escape(big) + r": the run ended by signal (9|24)\n")
            self.assertIn("1 of 3 inputs failed:\n  " + big + "\n", r.stderr)
            self.assertEqual(sorted(os.listdir(out)), ["a.png", "c.png"])

    def test_batch_refuses_to_write_over_inputs(self):
        with tempfile.TemporaryDirectory() as d:
            a, b = os.path.join(d, "a.png"), os.path.join(d, "sub", "a.png")
            os.mkdir(os.path.join(d, "sub"))
            for path in (a, b):
                self.assertEqual(self.run_runner("-e", "Create 4, 4", "-e", 'SaveToFile "%s"' % path).returncode, 0)
            job = ["-e", "LoadFromFile InputFile", "-e", "SaveToFile OutputFile"]
            for args, reason in [(["--output-dir", d, *job, a], "the input itself"),
                                 ([*job, "--", a, b], "would both write")]:
                r = self.run_runner(*args)
                self.assertEqual(r.returncode, 2, r.stderr)
                self.assertIn(reason, r.stderr)

    def test_batch_command_line_errors(self):
        for args, reason in [(["--jobs", "0", "-e", "Print 1"], "--jobs"),
                             (["--frobnicate"], "unknown option"),
                             (["-e", "Print Nope", "x.png"], "unknown member or variable"),
                             (["-e", "Print InputFile"], "unknown member or variable")]:
            r = self.run_runner(*args)
            self.assertEqual(r.returncode, 2, args)
            self.assertIn(reason, r.stderr)


@unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
class DraftOrientAndFormats(unittest.TestCase):
    def run_runner(self, *args):
        return subprocess.run([RUNNER, *args], capture_output=True, text=True, timeout=300)

    def test_draft_serves_the_next_load(self):
        with tempfile.TemporaryDirectory() as d:
            jpeg, png = os.path.join(d, "big.jpg"), os.path.join(d, "big.png")
            r = self.run_runner("-e", "Create 4000, 3000, False, &H336699, 100", "-e", 'SaveToFile "%s"' % jpeg,
                                "-e", "Resize 400, 300", "-e", 'SaveToFile "%s"' % png)
            self.assertEqual(r.returncode, 0, r.stderr)
            load = 'LoadFromFile "%s"' % jpeg
            r = self.run_runner("--strict", "-e", "Draft 800, 600", "-e", load, "-e", "Print Width, Height",
                                "-e", load, "-e", "Print Width, Height",
                                "-e", "w = 2100", "-e", "Draft(w, 0)", "-e", load, "-e", "Print Width, Height",
                                "-e", "Draft 800, 600", "-e", 'LoadFromFile "%s"' % png, "-e", "Print Width, Height")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.splitlines(), ["1000 750", "4000 3000", "4000 3000", "400 300"])
            # In a batch, every input's object takes the request.
            out = os.path.join(d, "out")
            r = self.run_runner("--output-dir", out, "--output-ext", ".png", "-e", "Draft 500, 0",
                                "-e", "LoadFromFile InputFile", "-e", "Print Width", "--", jpeg)
            self.assertEqual((r.returncode, r.stdout), (0, "500\n"), r.stderr)

    def test_statement_errors_stop_before_running(self):
        for line, reason in [("Draft 800", "Draft takes a width and a height"),
                             ("Draft 1, 2, 3", "Draft takes a width and a height"),
                             ("AutoOrient 6", "AutoOrient takes no arguments"),
                             ("Draft 800, nothing", "unknown member or variable")]:
            r = self.run_runner("-e", "Print 1", "-e", line)
            self.assertEqual((r.returncode, r.stdout), (2, ""), line)
            self.assertIn(reason, r.stderr)
        r = self.run_runner("-e", "Print 1", "-e", "Draft -1, 0", "-e", "Print 2")
        self.assertEqual((r.returncode, r.stdout), (1, "1\n"), r.stderr)
        self.assertIn("line 2: Draft -1, 0", r.stderr)

    def test_auto_orient(self):
        # No image: reported with its reason; the run goes on without --strict.
        r = self.run_runner("-e", "AutoOrient", "-e", "Print 1")
        self.assertEqual((r.returncode, r.stdout), (1, "1\n"), r.stderr)
        self.assertIn("AutoOrient failed: ", r.stderr)
        r = self.run_runner("--strict", "-e", "AutoOrient", "-e", "Print 1")
        self.assertEqual((r.returncode, r.stdout), (1, ""), r.stderr)
        r = self.run_runner("--strict", "-e", "Create 30, 20", "-e", "AutoOrient", "-e", "Print Width, Height")
        self.assertEqual((r.returncode, r.stdout), (0, "30 20\n"), r.stderr)
        try:
            import PIL.Image
        except ImportError:  # pragma: no cover
            self.skipTest("PIL (python3-pil) writes the file with orientation 6")
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "o6.jpg")
            exif = PIL.Image.Exif()
            exif[0x0112] = 6
            PIL.Image.new("RGB", (40, 24), (200, 30, 30)).save(path, exif=exif.tobytes())
            r = self.run_runner("--strict", "-e", 'LoadFromFile "%s"' % path, "-e", "Print Width, Height",
                                "-e", "AutoOrient", "-e", "Print Width, Height")
            self.assertEqual((r.returncode, r.stdout), (0, "40 24\n24 40\n"), r.stderr)

    def test_formats_option(self):
        with tempfile.TemporaryDirectory() as d:
            webp = os.path.join(d, "a.webp")
            save = ["-e", "Create 30, 20, False, &H336699, 100", "-e", 'SaveToFile "%s", "WebP"' % webp]
            r = self.run_runner(*save)
            self.assertEqual(r.returncode, 1, r.stderr)  # the format table stops at 29 without the option
            self.assertFalse(os.path.exists(webp))
            r = self.run_runner("--formats", "extended", "--strict", *save, "-e", 'LoadFromFile "%s"' % webp,
                                "-e", "Print Width, Height, FormatAsString")
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stdout.split()[:2], ["30", "20"])
            # A batch's processes see the option too.
            r = self.run_runner("--formats", "extended", "--jobs", "2", "--output-dir", os.path.join(d, "out"),
                                "--output-ext", ".png", "-e", "LoadFromFile InputFile", "-e", "SaveToFile OutputFile",
                                "--", webp)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.exists(os.path.join(d, "out", "a.png")))
            # default switches off what the environment switched on.
            env = dict(os.environ, PIXAVON_FORMATS="extended")
            r = subprocess.run([RUNNER, "--formats", "default", "-e", 'LoadFromFile "%s"' % webp],
                               capture_output=True, text=True, timeout=60, env=env)
            self.assertEqual(r.returncode, 1, r.stderr)
        for args in (["-e", "Print 1", "--formats"], ["--formats", "every", "-e", "Print 1"]):
            r = self.run_runner(*args)
            self.assertEqual((r.returncode, r.stdout), (2, ""), args)
            self.assertIn("--formats", r.stderr)

    def test_help_lists_them(self):
        text = self.run_runner("--help").stdout
        for word in ("Draft 800, 600", "AutoOrient", "--formats extended"):
            self.assertIn(word, text)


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

    def test_a_policy_that_does_not_read_stops_everything(self):
        env = dict(os.environ)
        for name, value, named in (("PIXAVON_POLICY", "stirct", "policy = stirct"),
                                   ("PIXAVON_MAX_INPUT_PIXELS", "lots", "max_input_pixels = lots")):
            bad = dict(env, **{name: value})
            r = subprocess.run([RUNNER, "--policy"], capture_output=True, text=True, timeout=60, env=bad)
            self.assertEqual(r.returncode, 2, r.stdout)
            self.assertIn("# error: " + named, r.stdout)
            r = subprocess.run([RUNNER, "-e", "Create 10, 10"], capture_output=True, text=True, timeout=60,
                               env=bad)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn(named, r.stderr)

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


@unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
class CommandLineAndWrites(unittest.TestCase):
    def run_runner(self, *args, **kw):
        return subprocess.run([RUNNER, *args], capture_output=True, text=True, timeout=120, **kw)

    def test_option_values_in_every_spelling(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "a.png")
            self.assertEqual(self.run_runner("-e", "Create 6, 4", "-e", 'SaveToFile "%s"' % src).returncode, 0)
            job = ["-e", "LoadFromFile InputFile", "-e", "SaveToFile OutputFile", "--", src]
            for n, options in enumerate([["--jobs", "2", "--output-dir", "o0"],
                                         ["--jobs=2", "--output-dir=o1"],
                                         ["-j2", "--output-dir", "o2", "--output-ext=.bmp"],
                                         ["-j", "2", "--output-dir=o3"]]):
                r = self.run_runner(*options, *job, cwd=d)
                self.assertEqual(r.returncode, 0, (options, r.stderr))
                ext = ".bmp" if "--output-ext=.bmp" in options else ".png"
                self.assertTrue(os.path.exists(os.path.join(d, "o%d" % n, "a" + ext)), options)
            for options, reason in [(["--jobs=0"], "--jobs"), (["-jx"], "--jobs"), (["--jobs"], "--jobs"),
                                    (["--output-dir="], "--output-dir"), (["-q"], "unknown option -q"),
                                    (["--formats=odd"], "--formats"), (["--nope=1"], "unknown option --nope")]:
                r = self.run_runner(*options, "-e", "Print 1")
                self.assertEqual((r.returncode, r.stdout), (2, ""), options)
                self.assertIn(reason, r.stderr, options)

    def test_make_folder_param_and_load_input(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "in.png")
            self.assertEqual(self.run_runner("-e", "Create 40, 20", "-e", 'SaveToFile "%s"' % src).returncode, 0)
            r = self.run_runner("-e", 'MakeFolder "deep/er"', "-e", "Create 4, 4",
                                "-e", 'SaveToFile "deep/er/x.png"', "-e", 'MakeFolder "deep/er"', cwd=d)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.exists(os.path.join(d, "deep", "er", "x.png")))
            r = self.run_runner("-e", 'MakeFolder "in.png/x"', cwd=d)
            self.assertEqual(r.returncode, 1)
            self.assertIn("cannot make the folder", r.stderr)
            # A preset-style script: Param with its default, LoadInput in a batch loads InputFile.
            script = os.path.join(d, "fit.pxs")
            with open(script, "w") as f:
                f.write("Param w = 10, 1, 4000\nParam label = \"x\", 0, 8\nLoadInput\n"
                        "Resize w, 0, \"Fit\"\nPrint Width, Height, label\n")
            r = self.run_runner("--output-dir", os.path.join(d, "o"), script, src)
            self.assertEqual((r.returncode, r.stdout), (0, "10 5 x\n"), r.stderr)
            for lines, reason in [(["LoadInput"], "needs an input"),
                                  (["Param w = 5, 6, 9"], "within its bounds"),
                                  (["Param w = 5, 1"], "Param takes"),
                                  (["Param w = x"], "literals"),
                                  (["Param Width = 5"], "named after the member")]:
                args = []
                for line in lines:
                    args += ["-e", line]
                r = self.run_runner(*args)
                self.assertEqual(r.returncode, 2, lines)
                self.assertIn(reason, r.stderr, lines)

    def test_write_file_follows_a_link_and_survives_the_size_limit(self):
        import resource
        with tempfile.TemporaryDirectory() as d:
            target, link = os.path.join(d, "target.png"), os.path.join(d, "link.png")
            with open(target, "wb") as f:
                f.write(b"old")
            os.symlink("target.png", link)
            r = self.run_runner("-e", "Create 4, 4", "-e", "x = SaveToStream(3)", "-e", 'WriteFile "%s", x' % link)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertTrue(os.path.islink(link), "the link stays a link")
            with open(target, "rb") as f:
                self.assertEqual(f.read(4), b"\x89PNG")
            # Past RLIMIT_FSIZE: a reported failure (exit 1), no signal, no temporary file left.
            big = os.path.join(d, "big.bmp")

            def limit():
                resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))
            for write, reason in [('WriteFile "%s", SaveToStream(1)' % big, "file too large"),
                                  ('SaveToFile "%s"' % big, "SaveToFile answered False")]:
                r = subprocess.run([RUNNER, "-e", "Create 200, 200", "-e", write], capture_output=True, text=True,
                                   timeout=60, preexec_fn=limit)
                self.assertEqual(r.returncode, 1, (write, r.returncode, r.stderr))
                self.assertIn(reason, r.stderr)
                self.assertEqual(sorted(os.listdir(d)), ["link.png", "target.png"], write)

    def test_png_compression_option(self):
        # Unset (or 6, or a value that is not a level) writes the default bytes; 1 is larger and decodes the same.
        lines = ["-e", "Create 300, 200, False, &H336699", "-e", "DrawEllipseFilled 10, 10, 200, 150, &HFF8800",
                 "-e", 'x = SaveToStream("PNG")', "-e", "Print Len(x)", "-e", "LoadFromStream x",
                 "-e", "Print GetPixelColor(100, 80), GetPixelColor(290, 190)"]
        out = {}
        for level in ("", "6", "x", "1", "9"):
            env = dict(os.environ, PIXAVON_PNG_COMPRESSION=level)
            r = subprocess.run([RUNNER, *lines], capture_output=True, text=True, timeout=60, env=env)
            self.assertEqual(r.returncode, 0, r.stderr)
            size, pixels = r.stdout.splitlines()
            out[level] = (int(size), pixels)
        self.assertEqual(out[""], out["6"])
        self.assertEqual(out[""], out["x"])
        self.assertGreater(out["1"][0], out["9"][0])
        self.assertEqual({p for _, p in out.values()}, {out[""][1]})
