#!/usr/bin/env bash
# Installs the Debian packages that Vetra builds, runs and tests with.
# Does nothing when they are all present; uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev liblzo2-dev libopenmpt-dev libncurses-dev
  libpng-dev libfreetype-dev fonts-dejavu-core libcli11-dev
  libcmark-dev libfontconfig-dev
  libgtest-dev libbenchmark-dev openmpt123
  xvfb xdotool imagemagick libx11-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

run() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
