#!/usr/bin/env bash
# Fails when docs/architecture.md names a path in backticks that the tree does not hold, so the
# map stays true as files move.
set -uo pipefail
root="${1:-$(dirname "$0")/..}"
doc="$root/docs/architecture.md"
[ -f "$doc" ] || { echo "no $doc" >&2; exit 2; }
missing=0
while IFS= read -r path; do
  [ -e "$root/$path" ] || { echo "docs/architecture.md names a missing path: $path" >&2; missing=1; }
done < <(grep -oE '`(src|tests|tools|bench|scripts|assets|docs)/[^` <]*`' "$doc" | tr -d '`' | sort -u)
exit $missing
