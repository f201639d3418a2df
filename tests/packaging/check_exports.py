#!/usr/bin/env python3
"""Fails when the shared library exports anything but the C interface (px*,
Px*) and the C++ object's namespace (pixavon::, with its vtables and type
information). Usage: check_exports.py LIBRARY"""
import re
import subprocess
import sys

ALLOWED = re.compile(r"^(px|Px)\w*$|^(typeinfo for |typeinfo name for |vtable for )?pixavon::")
# Linker-made markers some toolchains put in the dynamic table.
MARKERS = {"_init", "_fini", "_edata", "_end", "__bss_start"}


def main():
    lib = sys.argv[1]
    out = subprocess.run(["nm", "-D", "--defined-only", "--format=posix", lib], check=True,
                         capture_output=True, text=True).stdout
    names = [line.split()[0] for line in out.splitlines() if line.strip()]
    names = [n.split("@")[0] for n in names]
    demangled = subprocess.run(["c++filt"], input="\n".join(names), check=True, capture_output=True,
                               text=True).stdout.splitlines()
    bad = [d for n, d in zip(names, demangled) if n not in MARKERS and not ALLOWED.match(d)]
    c_api = [n for n in names if n.startswith("px")]
    for d in bad:
        print("exported but not part of the interface:", d)
    for required in ("pxCreateInstance", "pxInvoke", "pxLastError", "pxVersion", "PxVariantClear"):
        if required not in names:
            print("missing from the exports:", required)
            bad.append(required)
    if not any(d.startswith("pixavon::CPixavonImaging::Resize(") for d in demangled):
        print("the C++ object's members are not exported")
        bad.append("CPixavonImaging")
    print("%d symbols exported (%d px* calls)" % (len(names), len(c_api)))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
