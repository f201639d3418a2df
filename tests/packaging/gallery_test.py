#!/usr/bin/env python3
"""Makes the gallery (scripts/gallery) into a scratch folder, opens it in
headless Chromium, checks that every picture loaded (the page puts "loaded N
of M" in its title) and saves a screenshot beside it. Exit 77 (skipped) when
Chromium is not installed. Usage: gallery_test.py OUTDIR"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--no-first-run",
         "--disable-component-update", "--disable-sync"]


def main():
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        print("gallery test: chromium is not installed (Debian package chromium)")
        return 77
    out = pathlib.Path(sys.argv[1]).resolve()
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run([sys.executable, str(ROOT / "scripts" / "gallery"), str(out)], check=True)
    page = (out / "index.html").as_uri()
    expected = len(re.findall(r"<img ", (out / "index.html").read_text()))
    with tempfile.TemporaryDirectory() as profile:
        common = [browser, *FLAGS, "--user-data-dir=" + profile, "--virtual-time-budget=30000"]
        dom = subprocess.run([*common, "--dump-dom", page], capture_output=True, text=True, timeout=300).stdout
        shot = out / "screenshot.png"
        subprocess.run([*common, "--window-size=1400,2200", "--screenshot=" + str(shot), page],
                       capture_output=True, timeout=300)
    title = re.search(r"<title>(.*?)</title>", dom)
    title = title.group(1) if title else "(no title)"
    print("gallery test: %d pictures on the page, title %r, screenshot %s (%d bytes)" % (
        expected, title, shot, shot.stat().st_size if shot.exists() else 0))
    if expected < 100 or title != "loaded %d of %d" % (expected, expected):
        print("gallery test: not every picture loaded")
        return 1
    if not shot.exists() or shot.stat().st_size < 10000:
        print("gallery test: no screenshot")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
