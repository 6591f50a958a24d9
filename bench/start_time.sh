#!/usr/bin/env bash
# Start to the first window, signed out: the console (against the stand-in service, a new home)
# beside the bare window of bench/start_anchor.cpp, in pairs on one X server, each timed from its
# launch until its window is mapped (the anchor: its whole run, which ends after the first turn).
# Prints each pair, then the medians and the worst ratio.
#   bench/start_time.sh BUILD_DIR [PAIRS]      (run under Xvfb: xvfb-run -a -s "-screen 0 1366x768x24")
set -uo pipefail
build=${1:?build directory with bin/zv-console, bench/start_anchor and the stand-in}
pairs=${2:-15}
console=$build/bin/zv-console
anchor=$build/bench/start_anchor
standin=$(find "$build" -name zv-stand-in-service -type f -perm -u+x | head -1)
for tool in xdotool; do command -v $tool >/dev/null || { echo "needs $tool" >&2; exit 2; }; done
work=$(mktemp -d)
trap 'kill $standin_pid 2>/dev/null; rm -rf "$work"' EXIT
"$standin" --port 0 --printer-port 0 >"$work/stand-in.log" 2>&1 &
standin_pid=$!
for _ in $(seq 300); do grep -q serving "$work/stand-in.log" && break; sleep 0.1; done
url=$(grep -o 'serving [^ ]*' "$work/stand-in.log" | head -1 | cut -d' ' -f2)
[ -n "$url" ] || { echo "the stand-in did not start" >&2; exit 2; }
# Milliseconds from launching "$@" until a window named $name is mapped; the program is then ended.
first_window() {
  local name=$1; shift
  local start end pid
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 &
  pid=$!
  # xdotool's own --sync polls twice a second; this asks every few milliseconds.
  until xdotool search --onlyvisible --name "$name" >/dev/null 2>&1; do sleep 0.002; done
  end=$(date +%s%N)
  kill $pid 2>/dev/null; wait $pid 2>/dev/null
  echo $(( (end - start) / 1000000 ))
}
# The anchor shows its window and quits after the first turn: its time is its whole run.
whole_run() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}
anchors=(); consoles=()
for i in $(seq "$pairs"); do
  home=$work/home-$i; mkdir -p "$home"
  a=$(whole_run "$anchor")
  c=$(first_window "ZV Inventory" env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
      ZV_API_BASE_URL="$url" "$console")
  anchors+=("$a"); consoles+=("$c")
  echo "pair $i: anchor $a ms, console $c ms, ratio $(awk -v c="$c" -v a="$a" 'BEGIN{printf "%.2f", c/a}')"
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR]=$1} END{print (NR%2)? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }
ma=$(median "${anchors[@]}"); mc=$(median "${consoles[@]}")
worst=$(for i in "${!anchors[@]}"; do awk -v c="${consoles[$i]}" -v a="${anchors[$i]}" 'BEGIN{printf "%.3f\n", c/a}'; done | sort -n | tail -1)
echo "medians: anchor $ma ms, console $mc ms, ratio $(awk -v c="$mc" -v a="$ma" 'BEGIN{printf "%.2f", c/a}'); worst pair ratio $worst"
