"""Pictures for the web: damaged files told apart (last_warning, fail_on),
metadata on output (metadata = keep / private / strip / strip-all), colour
through the embedded profile (colour = srgb) and animations
(pixavon.Animation). Fixtures are made here; exiftool, vips and ImageMagick
check the results where they are installed (skipped otherwise)."""
import io
import json
import os
import shutil
import struct
import subprocess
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

RUNNER = os.environ.get("PIXAVON_RUNNER")
EXIFTOOL = shutil.which("exiftool")
VIPS = shutil.which("vips")
CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else shutil.which("convert")
PROFILES = "/usr/share/color/icc"
WEBPMUX = shutil.which("webpmux")


def pattern(width, height):
    y, x = numpy.mgrid[0:height, 0:width]
    return numpy.stack([x * 7 % 256, y * 5 % 256, (x * y) % 256], axis=2).astype(numpy.uint8)


class Options(unittest.TestCase):
    """Puts back every option a test sets."""
    DEFAULTS = {"fail_on": "none", "metadata": "keep", "colour": "keep", "isolate_decoding": "0",
                "max_frames": "1000", "policy": "default", "cmyk_profile": "", "formats": "",
                "max_call_seconds": "0"}

    def tearDown(self):
        for name, value in self.DEFAULTS.items():
            pixavon.set_option(name, value)

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)


def set_opt(name, value):
    pixavon.set_option(name, value)


@unittest.skipUnless(numpy, "numpy (python3-numpy) is not installed")
class DamagedFiles(Options):
    def setUp(self):
        super().setUp()
        data = pixavon.from_numpy(pattern(320, 240)).SaveToStream(2)
        self.assertGreater(len(data), 8000)
        self.cut = data[:5000]
        self.whole = data

    def test_truncated_jpeg_warns_by_default_and_fails_under_fail_on(self):
        for isolate in ("0", "1"):
            with self.subTest(isolate=isolate):
                set_opt("isolate_decoding", isolate)
                set_opt("fail_on", "none")
                img = pixavon.Imaging()
                self.assertIs(img.LoadFromStream(self.cut), True, img.last_error)
                self.assertEqual((img.Width, img.Height), (320, 240))
                self.assertIn("Premature end of JPEG file", img.last_warning)
                self.assertIs(img.LoadFromStream(self.whole), True)
                self.assertEqual(img.last_warning, "")
                set_opt("fail_on", "truncated")
                self.assertIs(img.LoadFromStream(self.cut), False)
                self.assertEqual(img.last_error.name, "decoder")
                self.assertIn("truncated data: Premature end of JPEG file", img.last_error.text)
                self.assertEqual(img.last_warning, "")

    def test_a_decoder_that_gives_up_says_why(self):
        data = pixavon.from_numpy(pattern(320, 240)).SaveToStream(3)
        img = pixavon.Imaging()
        self.assertIs(img.LoadFromStream(data[:len(data) // 2]), False)
        self.assertIn("cannot decode the PNG data: ", img.last_error.text)
        self.assertGreater(len(img.last_error.text), len("LoadFromStream: cannot decode the PNG data: "))

    def test_fail_on_refuses_values_it_does_not_know(self):
        with self.assertRaises(ValueError):
            pixavon.set_option("fail_on", "often")

    @unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
    def test_runner_prints_the_warning_and_counts_the_refusal(self):
        cut = self.path("cut.jpg")
        with open(cut, "wb") as f:
            f.write(self.cut)
        script = self.path("s.pxs")
        with open(script, "w") as f:
            f.write('LoadFromFile InputFile\nSaveToFile OutputFile\n')
        args = [RUNNER, "--output-dir", self.path("out"), script, cut]
        r = subprocess.run(args, capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertIn("line 1: warning: LoadFromFile: Premature end of JPEG file", r.stderr)
        env = dict(os.environ, PIXAVON_FAIL_ON="truncated")
        r = subprocess.run(args, capture_output=True, text=True, timeout=60, env=env)
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn("truncated data: Premature end of JPEG file", r.stderr)
        self.assertIn("1 of 1 inputs failed", r.stderr)


def exif_fixture(path):
    """A JPEG with GPS, a maker note, serial numbers, owner and unique ids,
    orientation, dates, copyright, XMP and IPTC location fields and an ICC
    profile."""
    image = PIL.Image.fromarray(pattern(64, 48))
    exif = PIL.Image.Exif()
    exif[0x010F] = "PixCam"
    exif[0x0110] = "PX-100"
    exif[0x0112] = 6
    exif[0x0132] = "2021:06:15 14:30:05"
    exif[0x8298] = "Test Shots"
    exif[0x8769] = {0x9003: "2021:06:15 14:30:05", 0x927C: b"PixCam maker note \x01\x02\x03\x04",
                    0xA420: "0123456789abcdef0123456789abcdef", 0xA430: "Alice Example",
                    0xA431: "BODY-SN-4711", 0xA435: "LENS-SN-0815"}
    exif[0x8825] = {1: "N", 2: (48.0, 51.0, 24.0), 3: "E", 4: (2.0, 21.0, 7.0)}
    with open(os.path.join(PROFILES, "sRGB.icc"), "rb") as f:
        icc = f.read()
    image.save(path, "JPEG", quality=90, icc_profile=icc)
    subprocess.run([EXIFTOOL, "-q", "-overwrite_original", "-XMP-photoshop:City=Paris",
                    "-XMP-photoshop:Country=France", "-XMP-dc:Rights=Test Shots", "-IPTC:City=Paris",
                    "-IPTC:Country-PrimaryLocationName=France", "-IPTC:Keywords=holiday", path],
                   check=True, capture_output=True)
    # The Exif block goes in last, right after the start of the image: a
    # rewrite by exiftool would drop the maker note it cannot parse.
    payload = exif.tobytes()
    with open(path, "rb") as f:
        data = f.read()
    with open(path, "wb") as f:
        f.write(data[:2] + b"\xff\xe1" + struct.pack(">H", len(payload) + 2) + payload + data[2:])


def exif_tags(path, private=False):
    """The tags exiftool finds; with `private`, also checks that no maker
    note (which exiftool cannot list when it does not know its maker) nor
    serial number is left in the bytes."""
    if private:
        with open(path, "rb") as f:
            data = f.read()
        for secret in (b"PixCam maker note", b"BODY-SN-4711", b"LENS-SN-0815", b"Alice Example"):
            assert secret not in data, "%r survived in %s" % (secret, path)
    out = subprocess.run([EXIFTOOL, "-j", "-G1", "-a", "-u", "-s", path], check=True, capture_output=True, text=True)
    tags = json.loads(out.stdout)[0]
    return {k: v for k, v in tags.items() if not k.startswith(("System:", "File:", "ExifTool:", "Composite:"))}


@unittest.skipUnless(numpy and PIL and EXIFTOOL and os.path.exists(os.path.join(PROFILES, "sRGB.icc")),
                     "numpy, PIL, exiftool (libimage-exiftool-perl) and icc-profiles-free are needed")
class Metadata(Options):
    PRIVATE = ("GPS", "MakerNote", "SerialNumber", "OwnerName", "ImageUniqueID", "City", "Country")

    def write(self, source, level, ext, fmt=0):
        if level:
            set_opt("metadata", level)
        img = pixavon.Imaging()
        self.assertIs(img.LoadFromFile(source), True, img.last_error)
        self.assertIs(img.Resize(32, 24, "Stretch"), True)
        out = self.path("out-%s%s" % (level or "default", ext))
        self.assertIs(img.SaveToFile(out, fmt), True, img.last_error)
        return exif_tags(out, level in ("private", "strip", "strip-all"))

    def assert_private(self, tags):
        for key in tags:
            for word in self.PRIVATE:
                self.assertNotIn(word, key.split(":")[-1], "%s survived" % key)

    def test_private_strip_and_keep_on_jpeg(self):
        source = self.path("in.jpg")
        exif_fixture(source)
        before = exif_tags(source)
        self.assertIn("GPS:GPSLatitude", before)
        self.assertIn("ExifIFD:SerialNumber", before)
        with open(source, "rb") as f:
            self.assertIn(b"PixCam maker note", f.read())

        kept = self.write(source, None, ".jpg")
        for key in ("GPS:GPSLatitude", "ExifIFD:SerialNumber", "ExifIFD:LensSerialNumber", "XMP-photoshop:City",
                    "IPTC:City", "ICC_Profile:ProfileDescription", "IFD0:Orientation"):
            self.assertIn(key, kept)

        private = self.write(source, "private", ".jpg")
        self.assert_private(private)
        self.assertEqual(private["IFD0:Orientation"], "Rotate 90 CW")
        self.assertEqual(private["ExifIFD:DateTimeOriginal"], "2021:06:15 14:30:05")
        self.assertEqual(private["IFD0:Copyright"], "Test Shots")
        self.assertEqual(private["IFD0:Make"], "PixCam")
        self.assertIn("IPTC:Keywords", private)
        self.assertIn("XMP-dc:Rights", private)
        self.assertIn("ICC_Profile:ProfileDescription", private)

        stripped = self.write(source, "strip", ".jpg")
        groups = {k.split(":")[0] for k in stripped if k != "SourceFile"}
        self.assertTrue(all(g == "JFIF" or g.startswith("ICC") for g in groups), groups)
        self.assertIn("ICC_Profile:ProfileDescription", stripped)

        bare = self.write(source, "strip-all", ".jpg")
        self.assertFalse({k for k in bare if not k.startswith("JFIF:") and k != "SourceFile"}, bare)

    def test_private_on_png_tiff_and_the_file_members(self):
        source = self.path("in.jpg")
        exif_fixture(source)
        set_opt("metadata", "private")
        for ext in (".png", ".tif"):
            with self.subTest(ext=ext):
                tags = self.write(source, "private", ext)
                self.assert_private(tags)
                self.assertTrue(any(k.endswith(":Orientation") for k in tags), tags)
        img = pixavon.Imaging()
        for member, args in (("FileRotateRight", ()), ("FileResize", (16, 12)), ("LosslessRotateRight", ()),
                             ("LosslessFlipVertical", ()), ("LosslessCrop", (0, 0, 32, 16))):
            with self.subTest(member=member):
                out = self.path(member + ".jpg")
                self.assertIs(getattr(img, member)(source, *args, strSaveAs=out), True, img.last_error)
                tags = exif_tags(out, True)
                self.assert_private(tags)
                self.assertIn("ExifIFD:DateTimeOriginal", tags)

    def test_options_block_sets_the_level_and_puts_it_back(self):
        source = self.path("in.jpg")
        exif_fixture(source)
        img = pixavon.Imaging()
        out = self.path("turned.jpg")
        with pixavon.options(metadata="private", fail_on="truncated"):
            self.assertEqual((pixavon.get_option("metadata"), pixavon.get_option("fail_on")), ("private", "truncated"))
            self.assertIs(img.LosslessRotateLeft(source, strSaveAs=out), True, img.last_error)
        self.assert_private(exif_tags(out, True))
        self.assertEqual((pixavon.get_option("metadata"), pixavon.get_option("fail_on")), ("keep", "none"))
        # Outside the block the lossless turn keeps everything, as before.
        self.assertIs(img.LosslessRotateLeft(source, strSaveAs=out), True, img.last_error)
        self.assertIn("GPS:GPSLatitude", exif_tags(out))
        # A refused value changes nothing and leaves no option behind.
        with self.assertRaises(ValueError):
            with pixavon.options(colour="srgb", metadata="secret"):
                pass  # pragma: no cover
        self.assertEqual((pixavon.get_option("colour"), pixavon.get_option("metadata")), ("keep", "keep"))

    def test_default_output_is_unchanged_byte_for_byte(self):
        source = self.path("in.jpg")
        exif_fixture(source)
        img = pixavon.Imaging()
        self.assertIs(img.LoadFromFile(source), True)
        default = img.SaveToStream(2)
        set_opt("metadata", "keep")
        self.assertEqual(img.SaveToStream(2), default)
        set_opt("metadata", "strip")
        self.assertNotEqual(img.SaveToStream(2), default)
        # The working image keeps its metadata: a write never changes it.
        self.assertEqual(img.ExifCameraMaker, "PixCam")
        self.assertNotEqual(img.GetExif("GPSLatitudeRef"), "")


def flat(mode, colour, size=(48, 32)):
    return PIL.Image.new(mode, size, colour)


@unittest.skipUnless(numpy and PIL and os.path.isdir(PROFILES), "numpy, PIL and icc-profiles-free are needed")
class Colour(Options):
    WIDE = os.path.join(PROFILES, "colord", "ProPhotoRGB.icc")
    ADOBE = os.path.join(PROFILES, "compatibleWithAdobeRGB1998.icc")
    CMYK = os.path.join(PROFILES, "ghostscript", "default_cmyk.icc")

    def load(self, path, **options):
        for name, value in options.items():
            set_opt(name, value)
        img = pixavon.Imaging()
        self.assertIs(img.LoadFromFile(path), True, img.last_error)
        return img

    def vips_srgb(self, path):
        out = self.path("vips-%s.png" % os.path.basename(path))
        subprocess.run([VIPS, "icc_transform", path, out, os.path.join(PROFILES, "sRGB.icc"), "--embedded",
                        "--intent", "relative"], check=True, capture_output=True)
        return numpy.asarray(PIL.Image.open(out).convert("RGB")).astype(int)

    def fixtures(self):
        cases = []
        for profile, colour in ((self.WIDE, (200, 60, 40)), (self.ADOBE, (30, 180, 90))):
            if os.path.exists(profile):
                path = self.path(os.path.basename(profile) + ".png")
                with open(profile, "rb") as f:
                    flat("RGB", colour).save(path, icc_profile=f.read())
                cases.append(path)
        if os.path.exists(self.CMYK):
            path = self.path("cmyk.jpg")
            with open(self.CMYK, "rb") as f:
                flat("CMYK", (40, 150, 30, 20)).save(path, quality=100, icc_profile=f.read())
            cases.append(path)
        return cases

    def test_default_load_keeps_the_numbers_and_the_profile(self):
        for path in self.fixtures()[:2]:
            with self.subTest(path=os.path.basename(path)):
                img = self.load(path)
                self.assertTrue((img.to_numpy()[..., :3] == numpy.asarray(PIL.Image.open(path))).all())
                keep = self.load(path, colour="keep")
                self.assertEqual(keep.SaveToStream(3), img.SaveToStream(3))

    @unittest.skipUnless(VIPS, "vips (libvips-tools) is not installed")
    def test_srgb_matches_vips_within_two_levels(self):
        cases = self.fixtures()
        self.assertGreaterEqual(len(cases), 2)
        for threads in ("1", "2"):
            pixavon.set_option("threads", threads)
            for path in cases:
                with self.subTest(path=os.path.basename(path), threads=threads):
                    img = self.load(path, colour="srgb")
                    ours = img.to_numpy()[..., :3].astype(int)
                    theirs = self.vips_srgb(path)
                    self.assertLessEqual(int(numpy.abs(ours - theirs).max()), 2, (ours[0, 0], theirs[0, 0]))
                    plain = self.load(path, colour="keep").to_numpy()[..., :3].astype(int)
                    self.assertGreater(int(numpy.abs(plain - theirs).max()), 2)  # the conversion did something
                    out = self.path("out.png")
                    self.assertIs(img.SaveToFile(out), True)
                    self.assertIn("sRGB".encode("utf-16-be"), PIL.Image.open(out).info.get("icc_profile", b""))
        pixavon.set_option("threads", "0")

    def test_conversion_gives_the_same_bytes_at_any_thread_count(self):
        if not os.path.exists(self.WIDE):
            self.skipTest("colord-data's ProPhotoRGB.icc is not installed")
        path = self.path("big.png")
        with open(self.WIDE, "rb") as f:
            PIL.Image.fromarray(pattern(640, 480)).save(path, icc_profile=f.read())
        results = []
        for threads in ("1", "2", "4"):
            pixavon.set_option("threads", threads)
            results.append(self.load(path, colour="srgb").to_numpy())
        pixavon.set_option("threads", "0")
        self.assertTrue((results[0] == results[1]).all() and (results[0] == results[2]).all())

    def test_cmyk_without_profile_uses_the_default_cmyk_profile(self):
        if not os.path.exists(self.CMYK):
            self.skipTest("libgs-common's default CMYK profile is not installed")
        path = self.path("bare.jpg")
        flat("CMYK", (40, 150, 30, 20)).save(path, quality=100)
        plain = self.load(path, colour="keep")
        converted = self.load(path, colour="srgb")
        self.assertIs(converted.IsCMYK, True)
        self.assertEqual(converted.last_warning, "")
        with_profile = self.path("with.jpg")
        with open(self.CMYK, "rb") as f:
            flat("CMYK", (40, 150, 30, 20)).save(with_profile, quality=100, icc_profile=f.read())
        self.assertTrue((converted.to_numpy() == self.load(with_profile).to_numpy()).all())
        self.assertFalse((converted.to_numpy() == plain.to_numpy()).all())
        set_opt("cmyk_profile", self.path("missing.icc"))
        fallback = self.load(path, colour="srgb")
        self.assertIn("no CMYK profile", fallback.last_warning)
        self.assertTrue((fallback.to_numpy() == plain.to_numpy()).all())


# --- Animations -----------------------------------------------------------------

def lzw(indices):
    """GIF image data of 8-bit indices without compression: literal codes of
    9 bits, a clear code every 250, so the code size never grows."""
    codes = []
    for start in range(0, len(indices), 250):
        codes.append(256)
        codes.extend(indices[start:start + 250])
    codes.append(257)
    bits, nbits, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes(blocks + b"\x00")


def palette(colours):
    colours = list(colours) + [(0, 0, 0)] * (256 - len(colours))
    return b"".join(bytes(c) for c in colours)


def animated_gif(width=320, height=240, frames=12):
    """A GIF of `frames` frames: a first frame over the whole screen with a
    transparent band, then partial frames at moving places, every other one
    with a palette of its own, some with transparent holes, disposal to the
    background and to the previous picture, delays 50 to 160 ms, looping
    for ever."""
    out = bytearray(b"GIF89a" + struct.pack("<HH", width, height) + bytes([0xF7, 0, 0]))
    out += palette([(0, 0, 128), (220, 220, 220), (230, 30, 30), (30, 200, 60), (250, 220, 0)])
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    delays = []
    for i in range(frames):
        if i == 0:
            left, top, w, h = 0, 0, width, height
        else:
            left, top, w, h = (23 * i) % (width - 120), (17 * i) % (height - 100), 120, 100
        disposal = (1, 2, 3)[i % 3] if i else 1
        transparent = i == 0 or i % 4 == 0
        local = i % 2 == 1
        pixels = []
        for y in range(h):
            for x in range(w):
                band = 1 + ((x // 30 + y // 25 + i) % 4)
                if transparent and ((i == 0 and 100 <= y < 140) or (i and (x // 20 + y // 20) % 3 == 0)):
                    band = 0
                pixels.append(band)
        delay_cs = 5 + i
        delays.append(delay_cs * 10)
        out += b"\x21\xf9\x04" + bytes([(disposal << 2) | (1 if transparent else 0)])
        out += struct.pack("<H", delay_cs) + bytes([0 if transparent else 0, 0])
        out += b"\x2c" + struct.pack("<HHHH", left, top, w, h) + bytes([0x87 if local else 0])
        if local:
            shift = (i * 40) % 200
            out += palette([(0, 0, 0)] + [((60 * k + shift) % 256, (90 * k + 2 * shift) % 256, (150 + 30 * k) % 256)
                                          for k in range(1, 5)])
        out += lzw(pixels)
    out += b"\x3b"
    return bytes(out), delays


@unittest.skipUnless(numpy and PIL, "numpy and PIL are needed")
class Animations(Options):
    def setUp(self):
        super().setUp()
        data, self.delays = animated_gif()
        self.gif = self.path("in.gif")
        with open(self.gif, "wb") as f:
            f.write(data)

    def resized(self):
        anim = pixavon.Animation(self.gif)
        self.assertEqual(len(anim), 12)
        self.assertEqual(anim.delays, self.delays)
        self.assertEqual(anim.loop, 0)
        frames = []
        for img in anim:
            self.assertIs(img.Resize(160, 120, "Fit"), True, img.last_error)
            frames.append(img.to_numpy())
        return anim, frames

    def test_frames_are_composited_resized_and_written_back(self):
        anim, frames = self.resized()
        self.assertTrue(all(f.shape == (120, 160, 4) for f in frames))
        out = self.path("out.gif")
        anim.save(out)
        written = PIL.Image.open(out)
        self.assertEqual(written.n_frames, 12)
        self.assertEqual(written.size, (160, 120))
        self.assertEqual(written.info.get("loop"), 0)
        durations = []
        for k in range(12):
            written.seek(k)
            durations.append(written.info["duration"])
        self.assertEqual(durations, self.delays)
        self.assertEqual(anim.to_bytes()[:6], b"GIF89a")
        # The frames read back as they were stored.
        again = pixavon.Animation(out)
        self.assertEqual((len(again), again.delays, again.loop), (12, self.delays, 0))
        for k, img in enumerate(again):
            ours = img.to_numpy().astype(int)
            opaque = (ours[..., 3] > 127) & (frames[k][..., 3] > 127)
            self.assertGreater(((ours[..., 3] > 127) == (frames[k][..., 3] > 127)).mean(), 0.99)
            self.assertLess(numpy.abs(ours[..., :3] - frames[k][..., :3])[opaque].mean(), 6)

    @unittest.skipUnless(CONVERT, "ImageMagick's convert (imagemagick) is not installed")
    def test_each_frame_is_close_to_imagemagicks_coalesced_frames(self):
        _, frames = self.resized()
        pattern_path = self.path("im-%02d.png")
        subprocess.run([CONVERT, self.gif, "-coalesce", "-resize", "160x120", pattern_path], check=True,
                       capture_output=True)
        for k in range(12):
            with self.subTest(frame=k):
                theirs = numpy.asarray(PIL.Image.open(pattern_path % k).convert("RGBA")).astype(int)
                ours = frames[k].astype(int)
                self.assertEqual(theirs.shape, ours.shape)
                same_alpha = ((ours[..., 3] > 127) == (theirs[..., 3] > 127)).mean()
                self.assertGreater(same_alpha, 0.97)
                opaque = (ours[..., 3] > 127) & (theirs[..., 3] > 127)
                self.assertLess(numpy.abs(ours[..., :3] - theirs[..., :3])[opaque].mean(), 8)

    def test_policy_bounds_the_frames(self):
        set_opt("max_frames", "11")
        with self.assertRaisesRegex(pixavon.Error, "max_frames"):
            pixavon.Animation(self.gif)
        set_opt("max_frames", "1000")
        set_opt("max_input_pixels", str(320 * 240 * 11))
        try:
            with self.assertRaisesRegex(pixavon.Error, "max_input_pixels"):
                pixavon.Animation(self.gif)
        finally:
            set_opt("max_input_pixels", "268402689")
        with self.assertRaisesRegex(pixavon.Error, "not a GIF"):
            pixavon.Animation(b"\x89PNG\r\n\x1a\n" + bytes(40))
        with self.assertRaises(pixavon.Error):
            pixavon.Animation(self.path("missing.gif"))

    def test_loop_count_is_written_back_as_read(self):
        data, _ = animated_gif(200, 150, 3)
        netscape = data.index(b"\x21\xff\x0bNETSCAPE2.0")
        # (the looping extension's count, or None for none; loop as read)
        for count, loop in ((None, 1), (0, 0), (1, 2), (3, 4)):
            with self.subTest(count=count):
                if count is None:
                    gif = data[:netscape] + data[netscape + 19:]
                else:
                    gif = data[:netscape + 16] + struct.pack("<H", count) + data[netscape + 18:]
                anim = pixavon.Animation(gif)
                self.assertEqual(anim.loop, loop)
                out = anim.to_bytes()
                at = out.find(b"NETSCAPE2.0")
                self.assertEqual(at >= 0, count is not None)
                if count is not None:
                    self.assertEqual(struct.unpack("<H", out[at + 13:at + 15])[0], count)

    def test_isolated_decoding_refuses_animations_and_the_deadline_stops_between_frames(self):
        set_opt("isolate_decoding", "1")
        with self.assertRaisesRegex(pixavon.Error, "isolate_decoding"):
            pixavon.Animation(self.gif)
        set_opt("isolate_decoding", "0")
        set_opt("max_call_seconds", "0.000001")
        with self.assertRaisesRegex(pixavon.Error, "time limit"):
            pixavon.Animation(self.gif)
        set_opt("max_call_seconds", "0")
        self.assertEqual(len(pixavon.Animation(self.gif)), 12)

    @unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
    def test_runner_runs_the_script_on_every_frame(self):
        script = self.path("fit.pxs")
        with open(script, "w") as f:
            f.write('LoadFromFile InputFile\nResize 160, 120, "Fit"\nSaveToFile OutputFile\n')
        out_dir = self.path("out")
        r = subprocess.run([RUNNER, "--frames", "all", "--output-dir", out_dir, script, self.gif],
                           capture_output=True, text=True, timeout=120)
        self.assertEqual(r.returncode, 0, r.stderr)
        written = PIL.Image.open(os.path.join(out_dir, "in.gif"))
        self.assertEqual((written.n_frames, written.size, written.info.get("loop")), (12, (160, 120), 0))
        _, frames = self.resized()
        again = pixavon.Animation(os.path.join(out_dir, "in.gif"))
        self.assertEqual(again.delays, self.delays)
        for k, img in enumerate(again):
            ours = img.to_numpy().astype(int)
            opaque = (ours[..., 3] > 127) & (frames[k][..., 3] > 127)
            self.assertLess(numpy.abs(ours[..., :3] - frames[k][..., :3])[opaque].mean(), 6)
        # Without --frames all: the first frame, as before.
        r = subprocess.run([RUNNER, "--output-dir", self.path("one"), script, self.gif], capture_output=True,
                           text=True, timeout=60)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(getattr(PIL.Image.open(os.path.join(self.path("one"), "in.gif")), "n_frames", 1), 1)
        r = subprocess.run([RUNNER, "--frames", "some", script, self.gif], capture_output=True, text=True, timeout=60)
        self.assertEqual(r.returncode, 2)


@unittest.skipUnless(numpy and PIL, "numpy and PIL are needed")
class WebPAnimations(Options):
    """Animated WebP with the extended formats: made here from the 12-frame
    GIF through our own writer, then read back, resized and written again.
    ImageMagick's reference frames come from the GIF: its WebP reader here
    does not composite animated WebP frames (its coalesced frames differ
    from its own coalesced GIF frames by up to a fifth of the pixels)."""

    def setUp(self):
        super().setUp()
        data, self.delays = animated_gif()
        set_opt("formats", "extended")
        source = pixavon.Animation(data)
        self.webp = self.path("in.webp")
        source.save(self.webp)
        # The GIF's frames as decoded: what the WebP should hold (lossy).
        self.gif_frames = [img.to_numpy().astype(int) for img in source]

    def assert_close(self, ours, theirs, alpha_share, mean):
        self.assertEqual(ours.shape, theirs.shape)
        self.assertGreater(((ours[..., 3] > 127) == (theirs[..., 3] > 127)).mean(), alpha_share)
        opaque = (ours[..., 3] > 127) & (theirs[..., 3] > 127)
        self.assertLess(numpy.abs(ours[..., :3] - theirs[..., :3])[opaque].mean(), mean)

    def resized(self, path):
        anim = pixavon.Animation(path)
        self.assertEqual((len(anim), anim.delays, anim.loop), (12, self.delays, 0))
        frames = []
        for img in anim:
            self.assertIs(img.Resize(160, 120, "Fit"), True, img.last_error)
            frames.append(img.to_numpy().astype(int))
        return anim, frames

    def test_written_webp_holds_the_frames_delays_and_loop(self):
        with open(self.webp, "rb") as f:
            head = f.read(12)
        self.assertEqual((head[:4], head[8:]), (b"RIFF", b"WEBP"))
        if WEBPMUX:
            info = subprocess.run([WEBPMUX, "-info", self.webp], check=True, capture_output=True, text=True).stdout
            self.assertIn("Number of frames: 12", info)
            self.assertRegex(info, r"Loop Count\s*:\s*0\b")
        again = pixavon.Animation(self.webp)
        self.assertEqual((len(again), again.delays, again.loop), (12, self.delays, 0))
        for k, img in enumerate(again):
            with self.subTest(frame=k):
                # Written lossless: the same pixels wherever they show.
                self.assert_close(img.to_numpy().astype(int), self.gif_frames[k], 0.9999, 0.01)

    def test_resized_with_fit_keeps_twelve_frames_delays_and_loop(self):
        anim, frames = self.resized(self.webp)
        anim.loop = 3
        out = self.path("out.webp")
        anim.save(out)
        again = pixavon.Animation(out)
        self.assertEqual((len(again), again.delays, again.loop), (12, self.delays, 3))
        for k, img in enumerate(again):
            self.assertEqual(img.to_numpy().shape, (120, 160, 4))
            self.assert_close(img.to_numpy().astype(int), frames[k], 0.9999, 0.01)
        # The reference: each decoded frame resized on its own object.
        for k in range(12):
            with self.subTest(frame=k):
                alone = pixavon.from_numpy(self.gif_frames[k].astype(numpy.uint8))
                self.assertIs(alone.Resize(160, 120, "Fit"), True)
                self.assert_close(frames[k], alone.to_numpy().astype(int), 0.98, 4)

    @unittest.skipUnless(CONVERT, "ImageMagick's convert (imagemagick) is not installed")
    def test_each_frame_is_close_to_imagemagicks_coalesced_frames(self):
        _, frames = self.resized(self.webp)
        pattern_path = self.path("im-%02d.png")
        gif = self.path("in.gif")
        with open(gif, "wb") as f:
            f.write(animated_gif()[0])
        subprocess.run([CONVERT, gif, "-coalesce", "-resize", "160x120", pattern_path], check=True, capture_output=True)
        for k in range(12):
            with self.subTest(frame=k):
                theirs = numpy.asarray(PIL.Image.open(pattern_path % k).convert("RGBA")).astype(int)
                self.assert_close(frames[k], theirs, 0.97, 8)

    def test_webp_needs_the_extended_formats(self):
        with open(self.webp, "rb") as f:
            data = f.read()
        set_opt("formats", "")
        with self.assertRaisesRegex(pixavon.Error, "extended formats"):
            pixavon.Animation(data)
        anim = pixavon.Animation(animated_gif(200, 150, 2)[0])
        with self.assertRaises(pixavon.Error):
            anim.save(self.path("out.webp"))
        with self.assertRaises(pixavon.Error):
            anim.to_bytes(30)

    @unittest.skipUnless(RUNNER, "PIXAVON_RUNNER names the runner binary")
    def test_runner_writes_the_frames_as_one_webp(self):
        script = self.path("fit.pxs")
        with open(script, "w") as f:
            f.write('LoadFromFile InputFile\nResize 160, 120, "Fit"\nSaveToFile OutputFile\n')
        out_dir = self.path("out")
        env = dict(os.environ, PIXAVON_FORMATS="extended")
        r = subprocess.run([RUNNER, "--frames", "all", "--output-dir", out_dir, script, self.webp],
                           capture_output=True, text=True, timeout=120, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        again = pixavon.Animation(os.path.join(out_dir, "in.webp"))
        self.assertEqual((len(again), again.delays, again.loop), (12, self.delays, 0))
        self.assertEqual(again.frame(0).to_numpy().shape, (120, 160, 4))
        # Under isolated decoding the runner says why it runs the script once.
        env["PIXAVON_ISOLATE_DECODING"] = "1"
        r = subprocess.run([RUNNER, "--frames", "all", "--output-dir", self.path("one"), script, self.webp],
                           capture_output=True, text=True, timeout=120, env=env)
        self.assertIn("isolate_decoding", r.stderr)
