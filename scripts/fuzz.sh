#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer), replays each seed corpus, then fuzzes each
# target for a short, bounded time. Fails on any crash, leak, sanitizer
# report, hang, or an input that takes too long or too much memory.
#   FUZZ_SECONDS   seconds of fuzzing per target (default 30; 0: replay only)
#   FUZZ_TARGETS   the targets to run (default: all eleven)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-30}"
targets="${FUZZ_TARGETS:-pack page font picture xm markup markdown manifest tune screen soundconf}"

bash scripts/setup.sh --test
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz

[ "$seconds" -gt 0 ] || exit 0
work="build/fuzz/runs"
rm -rf "$work"
for t in $targets; do
  # New inputs go to a scratch folder: the corpus in the repository stays as
  # it is; a crashing input is kept as build/fuzz/runs/<target>-crash-...
  mkdir -p "$work/$t"
  echo "fuzz_$t: $seconds s"
  # What the reader reads has a dictionary of its formats and room for a
  # large module; what an author writes has a dictionary of its own, and a
  # source that takes 2 GB or 10 s is a finding.
  dict=fuzz/fuzz.dict limits=(-timeout=25 -rss_limit_mb=4096)
  if [ -f "fuzz/dict/$t.dict" ]; then
    dict="fuzz/dict/$t.dict" limits=(-timeout=10 -rss_limit_mb=2048)
  fi
  if ! ./build/fuzz/fuzz/fuzz_$t -max_total_time="$seconds" "${limits[@]}" \
      -dict="$dict" -print_final_stats=1 -artifact_prefix="$work/$t-" \
      "$work/$t" "fuzz/corpus/$t" >"$work/$t.log" 2>&1; then
    tail -n 60 "$work/$t.log"
    echo "fuzz_$t failed; the input is in $work/"
    exit 1
  fi
  grep -E '^#[0-9]+\s+DONE' "$work/$t.log" || true
done
echo "fuzzing: ${targets// /, }: no crash"
