#!/usr/bin/env bash
# Installs the build folder $1 into a temporary prefix and checks the tree.
set -euo pipefail
build=$1
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vetra-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > /dev/null

failed=0
expect() {
  if [ ! -s "$prefix/$1" ]; then
    echo "missing or empty: $1"
    failed=1
  fi
}
expect bin/vetra
expect bin/vetra-mag
expect share/man/man1/vetra.1.gz
expect share/man/man1/vetra-mag.1.gz
expect share/applications/vetra.desktop
expect share/icons/hicolor/scalable/apps/vetra.svg
for size in 16 22 24 32 48 64 128 256; do
  expect share/icons/hicolor/${size}x${size}/apps/vetra.png
done
expect share/bash-completion/completions/vetra
expect share/bash-completion/completions/vetra-mag
expect share/vetra/vetra2.dat
expect share/doc/vetra/copyright

# The manual page of vetra-mag names every command it has.
for command in $("$prefix/bin/vetra-mag" --help | awk '/^Subcommands:/{on=1; next} on && !NF {exit} on {print $1}'); do
  if ! gzip -dc "$prefix/share/man/man1/vetra-mag.1.gz" | grep -q -- "^\.BI* \"*$command\b"; then
    echo "vetra-mag.1 does not describe: $command"
    failed=1
  fi
done

# The desktop entry runs the installed reader, in the installed sample's folder.
desktop=$prefix/share/applications/vetra.desktop
grep -qx "Exec=$prefix/bin/vetra %f" "$desktop" || { echo "wrong Exec in vetra.desktop"; failed=1; }
grep -qx "Path=$prefix/share/vetra" "$desktop" || { echo "wrong Path in vetra.desktop"; failed=1; }
desktop-file-validate "$desktop" || failed=1

# The installed programs run; the installed sample is a magazine vetra-mag accepts.
version=$("$prefix/bin/vetra" --version)
[[ $version == "vetra "* ]] || { echo "vetra --version said: $version"; failed=1; }
"$prefix/bin/vetra-mag" check "$prefix/share/vetra" > /dev/null || { echo "the installed sample fails its check"; failed=1; }
for script in vetra vetra-mag; do
  bash -n "$prefix/share/bash-completion/completions/$script" || failed=1
done

[ $failed -eq 0 ] && echo "install tree: complete"
exit $failed
