#!/usr/bin/env bash
# Fails when the core or the shared kit includes a feature's header: features build over them,
# never the other way round.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"

found=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]feature/' \
  --include='*.h' --include='*.cpp' "$src/core" "$src/shared")
case $? in
  0) echo "core and shared must not include feature headers:" >&2; echo "$found" >&2; exit 1 ;;
  1) exit 0 ;;
  *) echo "could not read $src/core and $src/shared" >&2; exit 2 ;;
esac
