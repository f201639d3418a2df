#!/usr/bin/env bash
# Installs the build into a temporary prefix and uses it as a host would:
# a C program built with pkg-config, a CMake project with find_package, and
# the Python package imported from / without any hint where the library is.
# Then the same for the package that pip installs from the repository.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PYTHON
set -euo pipefail
build=$1
src=$2
python=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/pixavon-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name pixavon.pc)")/..
libdir=$(cd "$libdir" && pwd)

# The library under its soname, nothing of the dependencies in the public headers.
test -L "$libdir/libpixavon.so" && test -e "$libdir/libpixavon.so.1"
soname=$(objdump -p "$libdir/libpixavon.so" | awk '/SONAME/ {print $2}')
[ "$soname" = libpixavon.so.1 ] || { echo "soname is '$soname'"; exit 1; }
bad=$(grep -ho '#include *[<"][^>"]*[>"]' "$prefix"/include/pixavon/* |
  grep -v -E '[<"](stddef\.h|stdint\.h|cstdint|memory|optional|string|string_view|type_traits|utility|pixavon/[a-z_]+\.(h|hpp|inc))[>"]' || true)
[ -z "$bad" ] || { echo "public headers include: $bad"; exit 1; }
test -x "$prefix/bin/pixavon"

# C through pkg-config.
export PKG_CONFIG_PATH=$libdir/pkgconfig
flags=$(pkg-config --cflags --libs pixavon)
case "$flags" in *cairo* | *FreeImage* | *freeimage* | *pango*) echo "pkg-config leaks dependencies: $flags"; exit 1 ;; esac
# shellcheck disable=SC2086  # the flags are words
cc -std=c99 -pedantic -Werror "$src/tests/packaging/c_api_smoke.c" $flags -o "$work/c_smoke"
LD_LIBRARY_PATH=$libdir "$work/c_smoke"

# C++ through find_package.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$src/tests/packaging/consumer" -B "$work/consumer" "${generator[@]}" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/consumer" >/dev/null
"$work/consumer/consumer"
# The owning handle brings back why a load failed.
reason=$("$work/consumer/consumer_reason" "$work/missing.jpg")
case "$reason" in *LoadFromFile*missing.jpg*) ;; *) echo "no reason for a missing file: '$reason'"; exit 1 ;; esac

# The runner and the Python package as installed.
"$prefix/bin/pixavon" --version
# The isolated decoder, found by the installed library in its libexec folder.
test -x "$prefix/libexec/pixavon/pixavon-decode"
width=$(cd / && PIXAVON_ISOLATE_DECODING=1 "$prefix/bin/pixavon" -e 'Create 4, 3' -e 'data = SaveToStream(3)' \
  -e 'LoadFromStream data' -e 'Print Width')
[ "$width" = 4 ] || { echo "isolated load in the installed tree: '$width'"; exit 1; }
site=$(dirname "$(find "$prefix" -path '*python*' -name __init__.py -path '*/pixavon/*')")/..
(cd / && env -u PIXAVON_LIBRARY PYTHONPATH="$site" "$python" -c \
  "import pixavon, sys; img = pixavon.Imaging(); assert img.Create(3, 2) and img.Width == 3; print('python', pixavon.__version__, pixavon._native._lib._name)")
# pip from the repository, with the library just built (no download, no compile).
PIXAVON_LIBRARY=$build/libpixavon.so PIXAVON_BUILD_DIR=$work/pip-build "$python" -m pip install -q \
  --no-build-isolation --no-deps --no-index --target "$work/pip" "$src" 2>&1 | grep -v 'Running pip as' || true
(cd / && env -u PIXAVON_LIBRARY PYTHONPATH="$work/pip" "$python" -c \
  "import pixavon; assert pixavon.Imaging().Create(2, 2); print('pip', pixavon.__version__, pixavon._native._lib._name)")
# The package carries the isolated decoder beside its library.
test -x "$work/pip/pixavon/pixavon-decode"
echo "install test: passed"
