#!/usr/bin/env bash
# Sets up, builds, makes the sample magazine and opens it in the reader.
# Arguments go to the reader (for example -nointro).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default
cmake --build --preset default
./build/default/tools/vetra-mag build mag mag/out
cd mag/out
exec ../../build/default/vetra "$@"
