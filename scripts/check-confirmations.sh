#!/usr/bin/env bash
# Fails when a page or widget calls an action that moves money or cannot be undone without
# asking through the one confirmation (confirmAction) in the same file.
# The actions: withdrawal request, cancel, approve and reject; cash-out processing; a plan payment's
# confirmation and rejection; coin issue and
# burn; refunds; plan upgrades; store suspension and reactivation (a page offering
# StoreStatus::suspended); every delete and removal of a
# record (delete<Thing>, removeUserStore). A file still asking through a dialog of its own is
# named in scripts/confirmation-pending.txt until it moves to the one confirmation. A call that is
# no user's action (an import undoing its own saves) says so on its line with "// no ask: <why>".
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
src="${1:-$root/src}"
pending="$root/scripts/confirmation-pending.txt"
pattern='(->|\.)(requestWithdrawal|cancelWithdrawal|approveWithdrawal|rejectWithdrawal|processCashout|confirmInvoice|rejectInvoice|issueCoins|burnCoins|refundSale|requestUpgrade|suspend|reactivate|removeUserStore|delete(Role|StoreRole|StoreUser|User|Game|Item|Banner|Coupon|Promotion|FlashSale|Plan|Product|Variant|Category|Warehouse|Location|Unit|Reply|Template|Profile|Zone|Account))\(|StoreStatus::suspended'
status=0
while IFS= read -r file; do
  rel="${file#"$src"/}"
  grep -q 'confirmAction(' "$file" && continue
  grep -nE "$pattern" "$file" | grep -qv '// no ask: ' || continue
  grep -qxF "$rel" "$pending" 2>/dev/null && continue
  echo "$rel: calls a money or irreversible action without confirmAction:" >&2
  grep -nE "$pattern" "$file" | grep -v '// no ask: ' | sed 's/^/    /' >&2
  status=1
done < <(grep -rlE "$pattern" --include='*.cpp' "$src"/feature/*/presentation/{pages,widgets} \
           "$src"/feature/*/*/presentation/{pages,widgets} 2>/dev/null | sort)
exit $status
