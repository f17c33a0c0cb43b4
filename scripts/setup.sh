#!/usr/bin/env bash
# Installs the Debian packages that Vetra needs, from three lists: what building
# and reading need (scripts/run.sh), what the web reader's build needs
# (scripts/web.sh, with --web: the WebAssembly toolchain, and the Debian source
# entries whose packages it compiles), and what the tests add (scripts/test.sh,
# with --test: everything). Does nothing when all is present; uses sudo when
# not root.
#   bash scripts/setup.sh          build and read
#   bash scripts/setup.sh --web    build, read and build the web reader
#   bash scripts/setup.sh --test   build, read, the web reader, and test
set -euo pipefail

build_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev liblzo2-dev libopenmpt-dev libncurses-dev
  libpng-dev libfreetype-dev fonts-dejavu-core libcli11-dev libxxhash-dev
  libcmark-dev libfontconfig-dev
)

# The web reader: the WebAssembly toolchain, and what fetches Debian's sources.
web_packages=(
  emscripten node-acorn dpkg-dev
)

test_packages=(
  libgtest-dev libbenchmark-dev openmpt123
  xvfb xdotool imagemagick libx11-dev
  clang libclang-rt-14-dev
  lintian dpkg-dev file desktop-file-utils
  chromium chromium-driver python3-selenium
)

packages=("${build_packages[@]}")
web=0
case "${1:-}" in
  --web) packages+=("${web_packages[@]}"); web=1 ;;
  --test) packages+=("${web_packages[@]}" "${test_packages[@]}"); web=1 ;;
  "") ;;
  *) echo "usage: bash scripts/setup.sh [--web|--test]" >&2; exit 2 ;;
esac

run() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Source entries for every Debian binary entry, so `apt-get source` works. Idempotent:
# deb822 files get deb-src on their Types line, one-line lists get a deb-src twin.
need_update=0
enable_sources() {
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    if grep -q '^URIs:.*debian' "$f" && grep -Eq '^Types:[[:space:]]*deb[[:space:]]*$' "$f"; then
      run sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' "$f"
      need_update=1
    fi
  done
  f=/etc/apt/sources.list
  if [ -f "$f" ] && grep -Eq '^deb[[:space:]].*debian' "$f"; then
    local line src
    while IFS= read -r line; do
      src="deb-src${line#deb}"
      if ! grep -Fqx "$src" "$f"; then
        printf '%s\n' "$src" | run tee -a "$f" >/dev/null
        need_update=1
      fi
    done < <(grep -E '^deb[[:space:]].*debian' "$f")
  fi
}
if [ "$web" -eq 1 ]; then enable_sources; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_update" -eq 1 ]; then run apt-get update -qq; fi
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
run apt-get update -qq
run apt-get install -y -qq --no-install-recommends "${missing[@]}"
