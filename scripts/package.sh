#!/usr/bin/env bash
# Makes the Debian package from the default build (build/default/package/
# vetra_VERSION_ARCH.deb) and checks it with lintian: any error fails.
# Needs a built build/default and the packages dpkg-dev, file and lintian
# (bash scripts/setup.sh --test installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
out=build/default/package
rm -rf "$out"
cpack --config build/default/CPackConfig.cmake -B "$out" > "$out.log" 2>&1 || { cat "$out.log"; exit 1; }
deb=$(ls "$out"/*.deb)
dpkg-deb --field "$deb" Package Version Depends
# Errors fail the check; warnings are shown.
lintian --fail-on error "$deb"
echo "package: $deb"
