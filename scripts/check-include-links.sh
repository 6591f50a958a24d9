#!/usr/bin/env bash
# Fails when a target's source includes a header of a feature that the target does not link
# (itself or through what it links): the build must declare what the code uses.
# Reads the table the configure step writes (cmake/ZvIncludeLinks.cmake).
set -uo pipefail
table="${1:?usage: check-include-links.sh <include-links table>}"
if [ ! -r "$table" ]; then
  echo "could not read $table" >&2
  exit 2
fi

status=0
while IFS='|' read -r target linked sources; do
  own=""
  [[ $target =~ ^zv_feature_(.+)$ ]] && [[ $target != *_tests ]] && own=${BASH_REMATCH[1]}
  IFS=';' read -r -a files <<<"$sources"
  [ ${#files[@]} -eq 0 ] && continue
  while IFS=: read -r file feature; do
    [ -z "$feature" ] && continue
    [ "$feature" = "$own" ] && continue
    case " $linked " in *" $feature "*) continue ;; esac
    echo "$target includes feature/$feature without linking zv_feature_$feature: $file" >&2
    status=1
  done < <(grep -HoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]feature/[A-Za-z0-9_]+/' "${files[@]}" </dev/null |
             sed -E 's#^([^:]*):.*feature/([A-Za-z0-9_]+)/$#\1:\2#' | sort -u)
done <"$table"
exit $status
