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
# optimised builds are there (the CI benchmark in build/ci, the README's console in build/release),
# only the names that one of them defines are kept.
optimised="${ZV_OPTIMISED_BENCH:-build/ci/bench/console_memory_bench}"
release="${ZV_RELEASE_CONSOLE:-build/release/bin/zv-console}"
for binary in "$optimised" "$release"; do
  if [ -x "$binary" ]; then nm --defined-only "$binary" | awk '{ print $3 }' >>"$kept"; fi
done

# Offsets to names: every name defined at a recorded function's address, first run first. The
# trace's hook sees neither a coroutine's resumption and destruction (split off the function after
# the hook is placed) nor a thunk (which adjusts `this` and jumps to the method): each follows the
# function it belongs to.
nm --defined-only "$bench" | awk -v trace="$trace" -v keptfile="$kept" '
  function emit(name) {
    if (!(name in done) && (!filter || name in kept)) { done[name] = 1; print name }
  }
  BEGIN { while ((getline name < keptfile) > 0) { kept[name] = 1; filter = 1 } }
  $2 ~ /^[tTwW]$/ {
    names[$1] = names[$1] (names[$1] == "" ? "" : " ") $3
    target = $3
    if (sub(/^_ZTh(n)?[0-9]+_/, "_Z", target) || sub(/^_ZTv(n)?[0-9]+_(n)?[0-9]+_/, "_Z", target))
      thunks[target] = thunks[target] " " $3
  }
  END {
    while ((getline line < trace) > 0) {
      key = sprintf("%016s", line); gsub(/ /, "0", key)
      n = split(names[key], list, " ")
      for (i = 1; i <= n; ++i) {
        emit(list[i])
        emit(list[i] ".resume"); emit(list[i] ".destroy"); emit(list[i] ".cleanup")
        m = split(thunks[list[i]], adjusted, " ")
        for (j = 1; j <= m; ++j) emit(adjusted[j])
      }
    }
  }' >"$out"
echo "startup-order: $(wc -l <"$out") functions in $out"
