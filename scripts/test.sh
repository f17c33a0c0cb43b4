#!/usr/bin/env bash
# Sets up, builds and runs every test: first the default build, then again
# under AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset).
# Ends with CTest's summary of the asan run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
ctest --preset default
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
