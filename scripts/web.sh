#!/usr/bin/env bash
# Sets up, builds the web reader, publishes the sample magazine as a web site in
# build/web/site and serves it on 127.0.0.1 (PORT, 8000 by default) until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
port=${PORT:-8000}
bash scripts/setup.sh --web
cmake --preset default
cmake --build --preset default --target vetra-mag
cmake --preset web
cmake --build --preset web
./build/default/tools/vetra-mag build mag mag/out
./build/default/tools/vetra-mag web --licence mag/LICENSE mag/out build/web/site
echo "The sample magazine: http://127.0.0.1:$port/ (Ctrl+C stops the server)"
exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web/site
