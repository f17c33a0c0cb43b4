#!/usr/bin/env bash
# Sets up, builds and runs every test: first the default build (with the
# tests and benchmarks turned on) and the web reader (the web preset), which
# the default tests read in headless Chromium; then the Debian package, checked
# with lintian; then again under AddressSanitizer and UndefinedBehaviorSanitizer
# (the asan preset), then the libFuzzer targets: their seeds replayed and each
# target fuzzed for a short, bounded time (FUZZ_SECONDS a target, 30 by
# default; 0 replays only).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --test
cmake --preset default -DVETRA_TESTS=ON -DVETRA_BENCH=ON
cmake --build --preset default
cmake --preset web
cmake --build --preset web
ctest --preset default
bash scripts/package.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
bash scripts/fuzz.sh
