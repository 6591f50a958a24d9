#!/usr/bin/env bash
# Fails when a dollar amount is shown in riel by multiplying it by the rate by hand: the one rule
# (CurrencySettingsEntity::formatRielOfCents) takes whole cents and rounds once, where the
# product of a double cut to whole riel shows one riel less.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"
hits=$(grep -rnE 'formatAmount\([^;]*\*[^;]*usdToKhrRate|formatAmount\([^;]*usdToKhrRate[^;]*\*' "$src" --include='*.cpp' --include='*.h' \
  | grep -v 'pos/domain/entities/currency_settings_entity.cpp')
if [ -n "$hits" ]; then
  echo "riel shown as dollars times the rate; use formatRielOfCents(money::centsFromDollars(...)):" >&2
  echo "$hits" >&2
  exit 1
fi
