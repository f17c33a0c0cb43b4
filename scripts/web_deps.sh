#!/usr/bin/env bash
# Builds the web reader's two libraries for WebAssembly from Debian's own source
# packages: liblzo2 (LZO1X) and libopenmpt (XM playback). Sources come from
# `apt-get source` (scripts/setup.sh enables the deb-src entries); the result is
# cached in DEPS (default build/web/deps): include/ and lib/ under DEPS/prefix,
# not rebuilt while present.
#   scripts/web_deps.sh [DEPS]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$here/build/web/deps}
prefix=$deps/prefix
mkdir -p "$deps" "$prefix/include" "$prefix/lib"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix

# emscripten 3.1.6's scripts use node's fetch only wrongly; node_modules of Debian
# (acorn) are found through NODE_PATH.
export NODE_OPTIONS=--no-experimental-fetch
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc 2>/dev/null || echo 2)

# The unpacked source tree of Debian source package $1, fetched once.
source_tree() {
  local name=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" 2>/dev/null | head -n1)
  if [ -z "$dir" ]; then
    mkdir -p "$deps/src"
    (cd "$deps/src" && apt-get source -qq "$name" >/dev/null) || {
      echo "web_deps: 'apt-get source $name' failed: run scripts/setup.sh (it enables deb-src)" >&2
      exit 1
    }
    dir=$(find "$deps/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n1)
  fi
  echo "$dir"
}

if [ ! -f "$prefix/lib/liblzo2.a" ]; then
  src=$(source_tree lzo2)
  echo "web_deps: building liblzo2 for WebAssembly"
  obj=$deps/obj-lzo
  rm -rf "$obj" && mkdir -p "$obj"
  for c in lzo1x_1 lzo1x_1k lzo1x_1l lzo1x_1o lzo1x_d1 lzo1x_d2 lzo1x_d3 lzo1x_o lzo_init lzo_util \
           lzo_ptr lzo_crc lzo_str; do
    emcc -O2 -I"$src/include" -I"$src" -c "$src/src/$c.c" -o "$obj/$c.o"
  done
  emar rcs "$prefix/lib/liblzo2.a" "$obj"/*.o
  rm -rf "$prefix/include/lzo" && cp -r "$src/include/lzo" "$prefix/include/lzo"
fi

if [ ! -f "$prefix/lib/libopenmpt.a" ]; then
  src=$(source_tree libopenmpt)
  echo "web_deps: building libopenmpt for WebAssembly (a few minutes)"
  build=$deps/obj-openmpt
  rm -rf "$build" && mkdir -p "$build"
  # A damaged module must come back as an error, not abort the page: exceptions on.
  (cd "$build" && CFLAGS="-O2 -fexceptions" CXXFLAGS="-O2 -fexceptions" LDFLAGS="-fexceptions" \
     emconfigure "$src/configure" --prefix="$prefix" --disable-shared --enable-static \
       --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
       --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
       --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile \
       --without-flac >configure.log 2>&1) || { tail -n 30 "$build/configure.log" >&2; exit 1; }
  (cd "$build" && emmake make -j"$jobs" >make.log 2>&1 && emmake make install >>make.log 2>&1) ||
    { tail -n 30 "$build/make.log" >&2; exit 1; }
fi
echo "web_deps: ready in $prefix"
