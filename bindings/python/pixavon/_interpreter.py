"""Scripts and examples that need numpy, PIL or Dask run on Debian's
interpreter, /usr/bin/python3, which sees Debian's python3-* packages (an
interpreter that comes first on PATH may not), or on the one PYTHON= names.

    from pixavon._interpreter import require
    require("gallery", ("numpy", "python3-numpy"))

Where the running interpreter cannot import a module, require() starts the
same command again with PYTHON (when set, once), else ends the program with
a sentence that names the module, its Debian package and the interpreter.
"""
import importlib.util
import os
import sys

DEBIAN_PYTHON = "/usr/bin/python3"


def require(program, *modules):
    """modules: (import name, Debian package) pairs."""
    missing = [(m, p) for m, p in modules if importlib.util.find_spec(m) is None]
    if not missing:
        return
    wanted = os.environ.get("PYTHON")
    if wanted and not os.environ.get("PIXAVON_INTERPRETER_TRIED"):
        env = dict(os.environ, PIXAVON_INTERPRETER_TRIED="1")
        os.execve(wanted, [wanted] + sys.argv, env)
    names = ", ".join("%s (Debian package %s)" % mp for mp in missing)
    sys.exit("%s: needs %s, which %s cannot import. Run it with Debian's %s (scripts/install-deps installs "
             "the packages), or name an interpreter that has %s with PYTHON=/path/to/python3." % (
                 program, names, sys.executable, DEBIAN_PYTHON, "them" if len(missing) > 1 else "it"))
