"""Builds the Python package with the shared library inside it.

This wheel uses the machine's own libraries (tagged py3-none-linux_x86_64);
scripts/wheel builds the self-contained one that installs anywhere.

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
        # The runner, started by the console command `pixavon`, finds the
        # library one folder up (needs patchelf; without it the command says
        # it has no runner).
        runner = pathlib.Path(os.path.realpath(library())).parent / "pixavon"
        if runner.is_file() and shutil.which("patchelf"):
            (target / "bin").mkdir(exist_ok=True)
            shutil.copy2(runner, target / "bin" / "pixavon")
            subprocess.run(["patchelf", "--set-rpath", "$ORIGIN/..", str(target / "bin" / "pixavon")], check=True)


class BinaryDistribution(Distribution):
    def has_ext_modules(self):  # the wheel carries a native library
        return True


CMDCLASS = {"build_py": BuildWithLibrary}
try:
    from wheel.bdist_wheel import bdist_wheel

    class PlatformWheel(bdist_wheel):
        """The package is ctypes over the library: any Python 3 on the platform."""

        def get_tag(self):
            return ("py3", "none", super().get_tag()[2])

    CMDCLASS["bdist_wheel"] = PlatformWheel
except ImportError:  # pragma: no cover - without the wheel package there is no wheel to tag
    pass

# setuptools' own scratch files stay in one folder of the build tree.
SCRATCH = pathlib.Path(os.environ.get("PIXAVON_BUILD_DIR", ROOT / "build")) / "python-package"
SCRATCH.mkdir(parents=True, exist_ok=True)

setup(version=project_version(), cmdclass=CMDCLASS, distclass=BinaryDistribution,
      options={"build": {"build_base": str(SCRATCH)}, "egg_info": {"egg_base": str(SCRATCH)}})
