#!/usr/bin/env bash
# Fails when a repository walks a list answer's records by hand: readListRows
# (core/network/list_answer.h) reads them, skipping and logging a row it cannot read, so one bad
# row never empties a page. The plans lists keep the reading their contract gives a row that is
# no object (an empty record).
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"
bad=0
while IFS=: read -r file line _; do
  case "$file" in */subscription/data/repositories/*) continue;; esac
  if sed -n "${line},$((line + 3))p" "$file" | grep -qE 'fromJson|toObject\(\)'; then
    echo "$file:$line: a list answer's records read by hand; read them with readListRows" >&2
    bad=1
  fi
done < <(grep -rnE 'for \(const (QJsonValue|auto) &\w+ : (response\.data->|data\.)toArray\(\)\)' "$src"/feature/*/data/repositories)
exit $bad
