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
# Errors fail the check; warnings are shown. The package is built by CPack,
# not from a Debian source package, so tags about the source are not ours.
lintian --fail-on error --suppress-tags-from-file /dev/null "$deb"
echo "package: $deb"
