#!/usr/bin/env bash
# Regenerates cmake/console-link-order.txt, the order in which the console's linker places the
# functions that the start-up runs (so that the selling screen at rest touches few pages of the
# program). It builds the resting-memory benchmark with every function recording its first call
# (build/startup-trace), drives the demo start to the selling screen under Xvfb, and lists the
# functions in the order they first ran. Entries that no longer exist are ignored by the linker,
# so the file may lag behind the code; regenerate it after large changes to the start-up.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/startup-trace
out=cmake/console-link-order.txt
jobs="${JOBS:-3}"

# Unoptimised, so that it builds faster and every function that an optimised build keeps out of
# line is a function here too (names the optimised build inlines are skipped by its linker).
cmake --preset ci -B "$build" -DZV_TRACE_STARTUP=ON -DZV_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -DNDEBUG" >/dev/null
cmake --build "$build" --target console_memory_bench -j "$jobs"

bench="$build/bench/console_memory_bench"
trace="$(mktemp)"
kept="$(mktemp)"
trap 'rm -f "$trace" "$kept"' EXIT
ZV_STARTUP_TRACE_FILE="$trace" ZV_BENCH_EXIT_AT_REST=1 \
  xvfb-run -a -s "-screen 0 1366x768x24" "$bench" --idle-s=3 --limit-mb=100000

# The unoptimised build keeps many functions out of line that an optimised one inlines; when the
# optimised benchmark is built (build/ci), only the names it defines are kept.
optimised="${ZV_OPTIMISED_BENCH:-build/ci/bench/console_memory_bench}"
if [ -x "$optimised" ]; then nm --defined-only "$optimised" | awk '{ print $3 }' >"$kept"; fi

# Offsets to names: every name defined at a recorded function's address, first run first.
nm --defined-only "$bench" | awk -v trace="$trace" -v keptfile="$kept" '
  BEGIN { while ((getline name < keptfile) > 0) { kept[name] = 1; filter = 1 } }
  $2 ~ /^[tTwW]$/ { names[$1] = names[$1] (names[$1] == "" ? "" : " ") $3 }
  END {
    while ((getline line < trace) > 0) {
      key = sprintf("%016s", line); gsub(/ /, "0", key)
      n = split(names[key], list, " ")
      for (i = 1; i <= n; ++i)
        if (!(list[i] in done) && (!filter || list[i] in kept)) { done[list[i]] = 1; print list[i] }
    }
  }' >"$out"
echo "startup-order: $(wc -l <"$out") functions in $out"
