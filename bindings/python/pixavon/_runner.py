"""The console command `pixavon` of an installed wheel: starts the runner
program the wheel carries (pixavon/bin/pixavon) with the arguments given."""
import os
import sys
from pathlib import Path

from ._native import fontconfig_environment


def main():
    program = Path(__file__).resolve().parent / "bin" / "pixavon"
    if not os.access(program, os.X_OK):
        print("pixavon: this installation carries no runner program (%s); the wheel built by scripts/wheel "
              "does, or run the one of a build (build/pixavon)." % program, file=sys.stderr)
        return 127
    env = dict(os.environ)
    env.update(fontconfig_environment())
    os.execve(str(program), [str(program)] + sys.argv[1:], env)
    return 127  # pragma: no cover - execve does not return


if __name__ == "__main__":
    sys.exit(main())
