#!/usr/bin/env bash
# Fails when a test file sits in a folder that does not mirror a source folder, so a test is
# found where its source is (tests/feature/pos/data/services/x_test.cpp tests
# src/feature/pos/data/services/x.*). Shared test support lives in tests/support.
set -uo pipefail
root="${1:-$(dirname "$0")/..}"
bad=0
while IFS= read -r t; do
  d=$(dirname "${t#"$root"/tests/}")
  [ -d "$root/src/$d" ] || { echo "${t#"$root"/} is not under a folder mirroring src/: src/$d does not exist" >&2; bad=1; }
done < <(find "$root/tests" -name '*_test.cpp' -not -path "$root/tests/support/*")
exit $bad
