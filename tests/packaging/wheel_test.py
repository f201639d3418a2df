#!/usr/bin/env python3
"""The self-contained wheel (scripts/wheel):

1. every ELF file in it resolves every library it needs inside the wheel
   (through its run path) or from the list a manylinux wheel may expect from
   the system, and needs no glibc newer than its tag says;
2. installed with pip --no-index into a fresh venv (no system site
   packages), it runs the typical request, text included, and `pixavon
   --version`, in a mount namespace (unshare -m) where the Debian library
   folder /usr/lib/x86_64-linux-gnu holds only the C and C++ runtimes and
   what the interpreter itself needs (a bind mount of a folder of copies),
   and where /usr/share/fonts, /usr/share/wine, /usr/local and /etc/fonts
   are empty: every other library and the font come from the wheel.

Usage: wheel_test.py BUILD_DIR SOURCE_DIR. Exit 77 (skipped) when mount
namespaces cannot be made here.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

# What a manylinux wheel may expect from the system (PEP 599's list).
ALLOWED = {
    "libgcc_s.so.1", "libstdc++.so.6", "libm.so.6", "libdl.so.2", "librt.so.1", "libc.so.6", "libnsl.so.1",
    "libutil.so.1", "libpthread.so.0", "libresolv.so.2", "libX11.so.6", "libXext.so.6", "libXrender.so.1",
    "libICE.so.6", "libSM.so.6", "libGL.so.1", "libgobject-2.0.so.0", "libgthread-2.0.so.0", "libglib-2.0.so.0",
    "ld-linux-x86-64.so.2", "libcrypt.so.1",
}
# What the isolated folder keeps: the C and C++ runtimes.
RUNTIMES = {"libc.so.6", "libm.so.6", "libdl.so.2", "librt.so.1", "libpthread.so.0", "libresolv.so.2",
            "libutil.so.1", "ld-linux-x86-64.so.2", "libstdc++.so.6", "libgcc_s.so.1"}
LIBDIR = "/usr/lib/x86_64-linux-gnu"

TYPICAL = r'''
import os, sys
import pixavon
out = sys.argv[1]
img = pixavon.Imaging(raise_errors=True)
img.Create(1200, 900, False, 0x808080, 100)
img.DrawEllipseFilled(100, 100, 800, 600, 0x3080F0)
img.SaveToFile(os.path.join(out, "in.jpg"))
img = pixavon.Imaging(raise_errors=True)
img.LoadFromFile(os.path.join(out, "in.jpg"))
img.AdjustBrightness(20)
img.Resize(800, 600, "Fit")
before = img.to_bytes()
img.SetFont("DejaVu Sans", 24)
img.FontColor = 0x0000FF
assert img.DrawTextNormal("Pixavon in a venv", 10, 10), img.last_error
assert img.to_bytes() != before, "the text changed no pixel"
img.SaveToFile(os.path.join(out, "out.png"))
check = pixavon.Imaging()
assert check.LoadFromFile(os.path.join(out, "out.png")) and (check.Width, check.Height) == (800, 600)
# Where the libraries came from.
maps = open("/proc/self/maps").read()
mapped = sorted({line.split()[-1] for line in maps.splitlines() if ".so" in line.split()[-1]})
here = os.path.dirname(pixavon.__file__)
for lib in ("libpixavon.so.1", "libfreeimage.so.3", "libcairo.so.2", "libpango-1.0.so.0", "libfontconfig.so.1"):
    where = [m for m in mapped if os.path.basename(m) == lib]
    assert where and all(w.startswith(here) for w in where), (lib, where)
print("typical request done;", len([m for m in mapped if m.startswith(here)]), "libraries from the wheel")
'''


def run(*cmd, **kw):
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def check_elves(root, tag):
    elves = [p for p in root.rglob("*") if p.is_file() and p.read_bytes()[:4] == b"\x7fELF"]
    assert len(elves) > 10, elves
    problems = []
    newest = (0, 0)
    names = {p.name for p in elves}
    for f in elves:
        dyn = run("readelf", "-d", "--wide", str(f))
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", dyn)
        paths = re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[([^\]]+)\]", dyn)
        dirs = [pathlib.Path(d.replace("$ORIGIN", str(f.parent))).resolve() for p in paths for d in p.split(":")]
        for lib in needed:
            if any((d / lib).is_file() and root in (d / lib).resolve().parents for d in dirs):
                continue
            if lib not in ALLOWED:
                problems.append("%s needs %s, found neither in the wheel nor on the allowed list" % (
                    f.relative_to(root), lib))
        for v in re.findall(r"GLIBC_(\d+)\.(\d+)", run("readelf", "-V", "--wide", str(f))):
            newest = max(newest, (int(v[0]), int(v[1])))
    assert not problems, "\n".join(problems)
    assert "manylinux_%d_%d_x86_64" % newest in tag, (newest, tag)
    assert {"libpixavon.so.1", "pixavon-decode", "pixavon"} <= names
    print("%d ELF files resolve inside the wheel or from the allowed list; glibc %d.%d" % (
        len(elves), newest[0], newest[1]))


def kept_libraries(python):
    """The runtimes and what the interpreter (with ctypes) needs, by soname."""
    import _ctypes
    keep = {}
    for f in (python, _ctypes.__file__):
        for line in run("ldd", f).splitlines():
            m = re.match(r"\s*(\S+) => (/\S+) \(", line)
            if m:
                keep[m.group(1)] = m.group(2)
    for name in RUNTIMES:
        if os.path.exists(os.path.join(LIBDIR, name)):
            keep.setdefault(name, os.path.join(LIBDIR, name))
    return keep


def main():
    build, source = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]).resolve()
    python = os.path.realpath("/usr/bin/python3")
    unshare = ["unshare", "-m"] if os.geteuid() == 0 else ["unshare", "-rm"]
    if subprocess.run(unshare + ["true"], capture_output=True).returncode != 0:
        print("skipped: mount namespaces cannot be made here (%s)" % " ".join(unshare))
        return 77
    with tempfile.TemporaryDirectory() as tmp:
        tmp = pathlib.Path(tmp)
        env = dict(os.environ, PIXAVON_BUILD_DIR=str(build), PIXAVON_WHEEL_NO_BUILD="1")
        out = run(sys.executable, str(source / "scripts" / "wheel"), str(tmp / "dist"), env=env)
        print(out.strip())
        wheel, = (tmp / "dist").glob("pixavon-*.whl")
        assert re.fullmatch(r"pixavon-[0-9.]+-py3-none-manylinux_2_\d+_x86_64\.whl", wheel.name), wheel.name
        unpacked = tmp / "unpacked"
        with zipfile.ZipFile(wheel) as z:
            z.extractall(unpacked)
            for info in z.infolist():  # zipfile drops the modes: put them back
                mode = info.external_attr >> 16
                if mode:
                    os.chmod(unpacked / info.filename, mode & 0o777)
        check_elves(unpacked.resolve(), wheel.name)

        venv = tmp / "venv"
        run(python, "-m", "venv", str(venv))
        run(str(venv / "bin" / "python"), "-m", "pip", "install", "--no-index", "--quiet", str(wheel))
        keep = tmp / "keep"
        keep.mkdir()
        for name, path in kept_libraries(python).items():
            shutil.copy2(os.path.realpath(path), keep / name)
        (tmp / "typical.py").write_text(TYPICAL)
        (tmp / "out").mkdir()
        # Empty folders over the fonts and /usr/local first, the library folder
        # last: after it only the kept libraries can be loaded.
        script = ("mount -t tmpfs tmpfs /usr/share/fonts && mount -t tmpfs tmpfs /etc/fonts && "
                  "{ [ ! -d /usr/share/wine ] || mount -t tmpfs tmpfs /usr/share/wine; } && "
                  "mount -t tmpfs tmpfs /usr/local && mount --bind \"$KEEP\" %s && "
                  "\"$VENV/bin/pixavon\" --version && exec \"$VENV/bin/python\" \"$TMP/typical.py\" \"$TMP/out\"" % LIBDIR)
        clean = {"PATH": "/usr/bin:/bin", "HOME": str(tmp), "KEEP": str(keep), "VENV": str(venv), "TMP": str(tmp),
                 "XDG_CACHE_HOME": str(tmp / "cache")}
        r = subprocess.run(unshare + ["/bin/sh", "-c", script], capture_output=True, text=True, env=clean,
                           timeout=300)
        print(r.stdout.strip())
        if r.returncode != 0:
            print(r.stderr[-4000:], file=sys.stderr)
            return 1
        assert re.match(r"pixavon \d+\.\d+\.\d+", r.stdout), r.stdout
        print("isolated run passed; wheel %.1f MB" % (wheel.stat().st_size / 1e6))
    return 0


if __name__ == "__main__":
    sys.exit(main())
