#!/usr/bin/env bash
# Idle CPU of the reader: the whole process resting on a page for 10 s of wall
# time in a window of a private Xvfb, once silent (F5 after the start) and once
# with the first tune playing at 44,100 Hz (SDL's disk audio driver into
# /dev/null). CPU time is read from outside, from /proc/<pid>/stat, and printed
# as a share of one core, for the reader and for the X server that shows it.
#
#   bash bench/idle_cpu.sh [build folder] [magazine] [seconds]
#
# The build folder defaults to build/default. The magazine is "sample" (the
# default: built from mag/ with vetra-mag), "fixture" (the tests' small one),
# or a folder holding vetra2.dat or data/.
# Targets: under 2% silent, under 5% with a tune.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
which=${2:-sample}
magazine=$which
seconds=${3:-10}
settle=2
vetra=$(realpath "$build/vetra")
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (bash scripts/setup.sh --test installs it)" >&2; exit 1; }
done
[ -x "$vetra" ] || { echo "no reader at $vetra: build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vetra-idle-XXXXXX")
xvfb_pid=
reader_pid=
cleanup() {
  # Only what this script started, by its process id.
  [ -n "$reader_pid" ] && kill "$reader_pid" 2> /dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

case $magazine in
  sample)
    magazine=$work/magazine
    "$build/tools/vetra-mag" build mag "$magazine" > /dev/null
    ;;
  fixture)
    magazine=$work/magazine
    "$build/tests/e2e/write_fixture_magazine" "$magazine"
    ;;
esac
magazine=$(realpath "$magazine")

# A private X server on a display number nobody uses; -displayfd tells when it
# listens and proves that the number is its own.
display=
for n in $(seq 140 400); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  : > "$work/displayfd"
  Xvfb ":$n" -screen 0 800x600x24 -nolisten tcp -displayfd 3 3> "$work/displayfd" \
    2> "$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 150); do
    [ -s "$work/displayfd" ] && break
    kill -0 "$xvfb_pid" 2> /dev/null || break
    sleep 0.1
  done
  if [ "$(cat "$work/displayfd")" = "$n" ]; then
    display=":$n"
    break
  fi
  kill "$xvfb_pid" 2> /dev/null || true
  wait "$xvfb_pid" 2> /dev/null || true
  xvfb_pid=
done
[ -n "$display" ] || { echo "could not start Xvfb" >&2; exit 1; }

ticks_per_second=$(getconf CLK_TCK)

# User plus system time of a process (all its threads), in clock ticks.
cpu_ticks() { awk '{ sub(/.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
now_ns() { date +%s%N; }

# measure <label> [keys pressed after the start]
measure() {
  local label=$1
  shift
  (
    cd "$magazine"
    exec env -u IMSSETUP DISPLAY="$display" SDL_AUDIODRIVER=disk \
      SDL_DISKAUDIOFILE=/dev/null "$vetra" /nointro < /dev/null > /dev/null 2> "$work/reader.log"
  ) &
  reader_pid=$!
  if ! DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Vetra$' > /dev/null; then
    echo "$label: no window" >&2
    cat "$work/reader.log" >&2
    exit 1
  fi
  [ $# -gt 0 ] && DISPLAY=$display xdotool key "$@"
  sleep "$settle"
  local r0 x0 t0 r1 x1 t1
  r0=$(cpu_ticks "$reader_pid")
  x0=$(cpu_ticks "$xvfb_pid")
  t0=$(now_ns)
  sleep "$seconds"
  r1=$(cpu_ticks "$reader_pid")
  x1=$(cpu_ticks "$xvfb_pid")
  t1=$(now_ns)
  awk -v label="$label" -v r=$((r1 - r0)) -v x=$((x1 - x0)) -v ns=$((t1 - t0)) -v hz="$ticks_per_second" \
    'BEGIN { wall = ns / 1e9;
             printf "%-26s reader %5.2f%% of a core (%.2f s CPU in %.2f s), Xvfb %5.2f%%\n",
                    label, 100 * r / hz / wall, r / hz, wall, 100 * x / hz / wall }'
  kill "$reader_pid"
  wait "$reader_pid" 2> /dev/null || true
  reader_pid=
}

echo "idle on the first page of the $which magazine for ${seconds} s ($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
measure "silent (F5)" F5
measure "tune at 44,100 Hz"
