#!/usr/bin/env bash
# Fails when a page or widget makes a field for a number (a spin box, a number validator, or a
# line edit asking for digits) without the one number rule in the same file: NumberFieldCheck,
# readNumber/numberRule, or the money field. A file not yet moved to the rule is named in
# scripts/number-field-pending.txt until it is.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-$root/src}"
pending="$root/scripts/number-field-pending.txt"
field='new Q(Double)?SpinBox|QIntValidator|QDoubleValidator|QRegularExpression\(QStringLiteral\("[^"]*(\\\\d|0-9)|Imh(DigitsOnly|FormattedNumbersOnly|PreferNumbers)'
rule='NumberFieldCheck|readNumber\(|numberRule\(|readVersion\(|MoneyField|validatePositiveNumber|validateCodMaximum|coinStoreLimit|coinMintInput|coinRewardCoinsError|coinPromotionAmountOf|coinPromotionLimitValid|couponBulkErrors|flashSaleStepOneError|flashSaleBoostClamped|telegramChatIdProblem|readCode\(|spinNumberProblem'
status=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  grep -qE "$rule" "$file" && continue
  grep -qxF "$rel" "$pending" 2>/dev/null && continue
  echo "$rel: a number field without the number rule:" >&2
  grep -nE "$field" "$file" | sed 's/^/    /' >&2
  status=1
done < <(grep -rlE "$field" --include='*.cpp' "$src"/feature "$src"/shared 2>/dev/null | sort)
exit $status
