#!/usr/bin/env bash
# Measures how much of the reader's input-handling code a corpus reaches:
# builds the fuzz targets with source coverage (the fuzz-coverage preset),
# runs every input of each target's corpus once, and prints llvm-cov's report
# for the files that read packs, page files, fonts, pictures and modules.
#   bash scripts/fuzz_coverage.sh [ROOT...]
# Each ROOT holds one folder a target (pack/, page/, font/, picture/, xm/);
# the inputs of all roots are taken together. Default: fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
roots=("$@")
[ ${#roots[@]} -gt 0 ] || roots=(fuzz/corpus)

bash scripts/setup.sh --test
cmake --preset fuzz-coverage
cmake --build --preset fuzz-coverage

build=build/fuzz-coverage
rm -rf "$build/profiles"
mkdir -p "$build/profiles"
objects=()
for t in pack page font picture xm; do
  dirs=()
  for r in "${roots[@]}"; do [ -d "$r/$t" ] && dirs+=("$r/$t"); done
  [ ${#dirs[@]} -gt 0 ] || continue
  echo "fuzz_$t: $(find "${dirs[@]}" -type f | wc -l) inputs"
  LLVM_PROFILE_FILE="$build/profiles/$t.profraw" \
    "$build/fuzz/fuzz_$t" -runs=0 -timeout=25 "${dirs[@]}" >"$build/profiles/$t.log" 2>&1
  objects+=(-object "$build/fuzz/fuzz_$t")
done
# llvm-cov takes its first binary bare and the others after -object.
llvm-profdata merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/all.profdata"
llvm-cov report "${objects[@]:1}" -instr-profile="$build/profiles/all.profdata" \
  src/resource/resource.cpp src/page/font.cpp src/page/page.cpp src/page/page_file.cpp \
  src/page/history.cpp src/soundkit/binfile.cpp src/soundkit/xm.cpp
