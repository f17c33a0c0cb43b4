#!/usr/bin/env bash
# The reader at rest, whole process, in a window of a private Xvfb (no GPU):
#   - CPU resting on the first page, silent (F5 after the start);
#   - CPU resting with the first tune playing (SDL's dummy audio driver);
#   - CPU of the reader and of the X server with the pointer moving about 40
#     times a second (xdotool);
#   - peak resident memory (VmHWM of /proc/<pid>/status);
#   - time from the start of the process to the first frame shown.
# CPU time is read from outside, from /proc (the scheduler's account of each
# thread), as a share of one core.
# The first frame is the moment the window host hands its first picture to the
# window, which it reports when VETRA_REPORT_FIRST_FRAME is set; the start is
# taken just before the reader's process is started. Each figure is printed
# beside its goal.
#
#   bash bench/rest.sh [build folder] [magazine] [seconds]
#
# The build folder defaults to build/default. The magazine is "sample" (the
# default: built from mag/ with vetra-mag), "fixture" (the tests' small one),
# or a folder holding vetra2.dat or data/. VETRA_VIDEO_PATH, when set, names
# the window's drawing path (surface or texture); the machine's own choice
# otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
which=${2:-sample}
magazine=$which
seconds=${3:-10}
settle=2
starts=5
vetra=$(realpath "$build/vetra")
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "$tool is missing (bash scripts/setup.sh --test installs it)" >&2; exit 1; }
done
[ -x "$vetra" ] || { echo "no reader at $vetra: build first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vetra-rest-XXXXXX")
xvfb_pid=
reader_pid=
mover_pid=
cleanup() {
  # Only what this script started, by its process id.
  [ -n "$mover_pid" ] && kill "$mover_pid" 2> /dev/null || true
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

# CPU time of a process, all its threads, in nanoseconds: the scheduler's own
# account of the time each thread ran (/proc/<pid>/task/<tid>/schedstat).
# The user and system times of /proc/<pid>/stat are sampled at the timer
# tick, which a process that wakes in step with the timer is seen at more
# often than its share: they read up to half again what it uses.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'; }
now_ns() { date +%s%N; }

# Starts the reader on the magazine's first page (no intro), with the first
# tune on SDL's dummy audio driver, and waits for its window.
start_reader() {
  (
    cd "$magazine"
    exec env -u IMSSETUP DISPLAY="$display" SDL_AUDIODRIVER=dummy VETRA_REPORT_FIRST_FRAME=1 \
      "$vetra" /nointro < /dev/null > /dev/null 2> "$work/reader.log"
  ) &
  reader_pid=$!
  if ! DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Vetra( - .*)?$' > /dev/null; then
    echo "no window" >&2
    cat "$work/reader.log" >&2
    exit 1
  fi
}

stop_reader() {
  kill "$reader_pid"
  wait "$reader_pid" 2> /dev/null || true
  reader_pid=
}

# CPU share of one core of the reader and of the X server over `seconds`.
cpu_shares() {
  local r0 x0 t0 r1 x1 t1
  r0=$(cpu_ns "$reader_pid")
  x0=$(cpu_ns "$xvfb_pid")
  t0=$(now_ns)
  sleep "$seconds"
  r1=$(cpu_ns "$reader_pid")
  x1=$(cpu_ns "$xvfb_pid")
  t1=$(now_ns)
  awk -v r=$((r1 - r0)) -v x=$((x1 - x0)) -v ns=$((t1 - t0)) \
    'BEGIN { printf "%.2f %.2f\n", 100 * r / ns, 100 * x / ns }'
}

# row <measure> <value> <unit> <goal> <limit>: the figure beside its goal.
row() {
  awk -v m="$1" -v v="$2" -v u="$3" -v g="$4" -v l="$5" \
    'BEGIN { printf "%-44s %9.2f %-3s goal %-10s %s\n", m, v, u, g, (v <= l ? "met" : "NOT MET") }'
}

echo "the reader at rest on the first page of the $which magazine, ${seconds} s each" \
  "($(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"

# Resting, silent: F5 silences the tune.
start_reader
DISPLAY=$display xdotool key F5
sleep "$settle"
read -r silent_reader silent_x < <(cpu_shares)
stop_reader

# Resting with the tune playing; then the pointer moving about 40 times a
# second, back and forth over the page, from one xdotool process.
start_reader
window=$(DISPLAY=$display xdotool search --name '^Vetra( - .*)?$' | head -1)
DISPLAY=$display xdotool mousemove --window "$window" 300 300
sleep "$settle"
read -r tune_reader tune_x < <(cpu_shares)
moves=$((seconds * 40 + 4 * 40))
script=()
for i in $(seq "$moves"); do
  script+=(mousemove --window "$window" $((200 + (i % 80) * 3)) $((250 + (i % 40))) sleep 0.025)
done
DISPLAY=$display xdotool "${script[@]}" &
mover_pid=$!
sleep "$settle"
read -r move_reader move_x < <(cpu_shares)
peak_kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$reader_pid/status")
kill "$mover_pid" 2> /dev/null || true
wait "$mover_pid" 2> /dev/null || true
mover_pid=
stop_reader

# Start of the process to the first frame: the best of a few starts.
first_ms=
for _ in $(seq "$starts"); do
  t0=$(now_ns)
  start_reader
  for _ in $(seq 40); do
    grep -q "first frame" "$work/reader.log" && break
    sleep 0.05
  done
  shown=$(awk '/first frame/ { print $NF }' "$work/reader.log")
  stop_reader
  [ -n "$shown" ] || break  # a reader that does not report it
  ms=$(( (shown * 1000 - t0) / 1000000 ))
  if [ -z "$first_ms" ] || [ "$ms" -lt "$first_ms" ]; then first_ms=$ms; fi
done

row "at rest, silent (F5): reader" "$silent_reader" "%" "<= 0.3%" 0.3
row "at rest, a tune playing: reader" "$tune_reader" "%" "<= 0.6%" 0.6
row "pointer moving 40/s: reader + X server" "$(awk -v a="$move_reader" -v b="$move_x" 'BEGIN { print a + b }')" \
  "%" "<= 3%" 3
printf "  %-42s reader %.2f%%, X server %.2f%% (at rest: %.2f%%, %.2f%%)\n" "" "$move_reader" "$move_x" \
  "$silent_x" "$tune_x"
row "peak resident memory" "$(awk -v k="$peak_kb" 'BEGIN { print k / 1024 }')" "MB" "<= 40 MB" 40
if [ -n "$first_ms" ]; then
  row "start of process to first frame (best of $starts)" "$first_ms" "ms" "<= 60 ms" 60
else
  echo "start of process to first frame: not reported by this reader"
fi
