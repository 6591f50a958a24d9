#!/usr/bin/env bash
# Fails when feature folders include each other in a circle (a includes b, b includes a, or a
# longer ring): each feature builds over the ones it includes, so the includes must form layers.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"
if [ ! -d "$src/feature" ]; then
  echo "could not read $src/feature" >&2
  exit 2
fi

# One "from to" line for each feature that includes a header of another.
edges=$(cd "$src/feature" && grep -rHoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]feature/[A-Za-z0-9_]+/' \
    --include='*.h' --include='*.cpp' . |
  sed -E 's#^\./([^/]+)/[^:]*:.*feature/([A-Za-z0-9_]+)/$#\1 \2#' | awk '$1 != $2' | sort -u)

echo "$edges" | awk '
  NF == 2 { out[$1] = out[$1] " " $2; nodes[$1]; nodes[$2] }
  function visit(n,    i, k, next_n, list, path) {
    state[n] = 1; stack[++depth] = n
    k = split(out[n], list, " ")
    for (i = 1; i <= k; i++) {
      next_n = list[i]
      if (state[next_n] == 1) {
        path = next_n
        for (j = depth; j >= 1 && stack[j] != next_n; j--) path = stack[j] " -> " path
        print "include cycle between features: " next_n " -> " path > "/dev/stderr"
        found = 1
      } else if (state[next_n] == 0) {
        visit(next_n)
      }
    }
    depth--; state[n] = 2
  }
  END {
    for (n in nodes) if (state[n] == 0) visit(n)
    exit found ? 1 : 0
  }'
