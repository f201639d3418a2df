"""Builds the Python package with the shared library inside it.

The library comes from PIXAVON_LIBRARY when that names a file (an installed or
already built libpixavon.so.1); otherwise CMake builds the `pixavon` target in
PIXAVON_BUILD_DIR (default build/ in the repository) and the package takes
that. The version is the CMake project's.
"""
import os
import pathlib
import re
import shutil
import subprocess

from setuptools import setup
from setuptools.command.build_py import build_py
from setuptools.dist import Distribution

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(pixavon VERSION ([0-9.]+)", text).group(1)


def library():
    given = os.environ.get("PIXAVON_LIBRARY")
    if given:
        if not os.path.isfile(given):
            raise SystemExit("PIXAVON_LIBRARY names no file: %s" % given)
        return pathlib.Path(given)
    build = pathlib.Path(os.environ.get("PIXAVON_BUILD_DIR", ROOT / "build"))
    configure = ["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release"]
    if shutil.which("ninja") and not (build / "CMakeCache.txt").exists():
        configure += ["-G", "Ninja"]
    print("pixavon: building the library with CMake in %s" % build)
    subprocess.run(configure, check=True)
    subprocess.run(["cmake", "--build", str(build), "--target", "pixavon", "-j", str(os.cpu_count() or 2)], check=True)
    return build / "libpixavon.so"


class BuildWithLibrary(build_py):
    def run(self):
        super().run()
        target = pathlib.Path(self.build_lib) / "pixavon"
        target.mkdir(parents=True, exist_ok=True)
        # The real file under the soname the package looks for first.
        shutil.copyfile(os.path.realpath(library()), target / "libpixavon.so.1")
        # The isolated decoder (isolate_decoding), which the library looks for beside itself.
        helper = pathlib.Path(os.path.realpath(library())).parent / "pixavon-decode"
        if helper.exists():
            shutil.copy2(helper, target / "pixavon-decode")


class BinaryDistribution(Distribution):
    def has_ext_modules(self):  # the wheel carries a native library
        return True


# setuptools' own scratch files stay in one folder of the build tree.
SCRATCH = pathlib.Path(os.environ.get("PIXAVON_BUILD_DIR", ROOT / "build")) / "python-package"
SCRATCH.mkdir(parents=True, exist_ok=True)

setup(version=project_version(), cmdclass={"build_py": BuildWithLibrary}, distclass=BinaryDistribution,
      options={"build": {"build_base": str(SCRATCH)}, "egg_info": {"egg_base": str(SCRATCH)}})
