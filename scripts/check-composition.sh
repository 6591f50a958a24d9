#!/usr/bin/env bash
# Fails when a page, widget or state holder builds a repository or registers a service itself:
# the service registry composes the console, and presentation code receives what it uses.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"

files=$(find "$src/feature" -path '*/presentation/*' \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null)
[ -n "$files" ] || { echo "no presentation sources under $src/feature" >&2; exit 2; }
# shellcheck disable=SC2086
found=$(grep -nE '#[[:space:]]*include[[:space:]]*"feature/[a-z_/]*/data/repositories/[a-z_]*_impl\.h|RepositoryImpl[[:space:]]*>|(sl\(\)|locator)\.register' $files)
case $? in
  0) echo "presentation code must take its repositories and services from the registry:" >&2; echo "$found" >&2; exit 1 ;;
  1) exit 0 ;;
  *) echo "could not read the presentation sources under $src/feature" >&2; exit 2 ;;
esac
