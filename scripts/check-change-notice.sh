#!/usr/bin/env bash
# Fails when a repository writes to the service without announcing the change: every function of
# a repository that posts, puts, patches or deletes calls announceChange (the change notice), or
# says in a comment "announces nothing:" and why no record shown anywhere changes (a sign-in, a
# search sent as a post, an upload that only returns an address).
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"

files=$(find "$src/feature" -path '*/data/repositories/*' -name '*.cpp' 2>/dev/null | sort)
[ -n "$files" ] || { echo "no repository sources under $src/feature" >&2; exit 2; }
status=0
for file in $files; do
  # A top-level function ends at a closing brace in the first column; each one is judged whole.
  awk -v file="$file" '
    function judge() {
      if (write && !announced) { printf "%s:%d: a write that announces no change\n", file, write; bad = 1 }
      write = 0; announced = 0
    }
    /client[[:space:]]*->[[:space:]]*(post|put|patch|del)[[:space:]]*[<(]/ { if (!write) write = NR }
    /announceChange\(|announces nothing:/ { announced = 1 }
    /^}/ { judge() }
    END { judge(); exit bad }
  ' "$file" || status=1
done
if [ "$status" -ne 0 ]; then
  echo "a repository that writes announces the change through announceChange (core/services/change_notice.h)" >&2
fi
exit "$status"
