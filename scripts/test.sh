#!/usr/bin/env bash
# Sets up, builds and runs every test: first the default build, then again
# under AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset),
# then the libFuzzer targets: their seeds replayed and each target fuzzed for
# a short, bounded time (FUZZ_SECONDS a target, 30 by default; 0 replays only).
# The web reader is built (the web preset) before the default tests, which
# read it in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
cmake --preset web
cmake --build --preset web
ctest --preset default
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
bash scripts/fuzz.sh
