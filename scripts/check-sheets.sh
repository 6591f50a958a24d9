#!/usr/bin/env bash
# Fails when a sheet or dialog is made a window of its own, or a page or form builds its own
# Esc, leave question or wheel rule: the sheet host, the leave guard and the wheel rule of the
# shared kit do these jobs once for every page.
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"
[ -d "$src/feature" ] && [ -d "$src/shared" ] || { echo "no sources under $src" >&2; exit 2; }

status=0
report() {
  local what=$1 found=$2
  [ -n "$found" ] || return 0
  echo "$what:" >&2
  echo "$found" >&2
  status=1
}

files=$(find "$src/feature" "$src/shared" \( -name '*.h' -o -name '*.cpp' \))

# A window of its own: the window manager would frame it apart from the console. A page opened
# where no page stack holds its opener (the label designer) is no sheet and may be one.
# shellcheck disable=SC2086
windows=$(grep -nE 'Qt::(Window|Tool|SubWindow|WindowStaysOnTopHint)\b|setWindowFlags?\([^)]*Qt::Window\b' $files \
  | grep -v '^[^:]*product_label_page\.cpp:')
report "sheets and dialogs open inside the main window, never as windows of their own" "$windows"

# Esc belongs to the sheet host and the back arrow.
# shellcheck disable=SC2086
escapes=$(grep -nE 'QShortcut\([^)]*(Key_Escape|QKeySequence::Cancel)|QKeySequence\((Qt::)?Key_Escape\)' $files \
  | grep -v '^[^:]*shared/widgets/sheet_host\.cpp:')
report "Esc is bound once, by the back arrow and the sheet host" "$escapes"

# The leave question is the leave guard's; the product editor's guard keeps a draft besides,
# and a printer profile's keeps its typed connection (it asks nothing).
# shellcheck disable=SC2086
guards=$(grep -nE '\bsetLeaveGuard\(' $files \
  | grep -vE '^[^:]*(shared/widgets/unsaved_input\.cpp|feature/product/presentation/pages/product_(create|detail)_page\.cpp|feature/printing/presentation/pages/profile_detail_page\.cpp):')
report "a page asks before unsaved input is lost through guardUnsavedInput" "$guards"

# A form page with typed input of its own (a search box aside) asks before it is left with
# unsaved edits. Typed input in a sheet or dialog is the sheet host's to guard, so pages whose
# input all lives in sheets are listed with their reason, as are parts of a guarded page.
unguarded_ok='
auth/presentation/pages/mfa_verification_page.cpp       sign-in step: leaving it is going back to sign in
auth/presentation/pages/profile_setup_page.cpp          sign-in step: leaving it is signing out
category/presentation/pages/platform_category_page.cpp  the category form is a dialog
coin/presentation/pages/admin_coin_fraud_tab.cpp        the resolve note is a dialog
coin/presentation/pages/seller_coin_page.cpp            the coin forms are dialogs and sheets
delivery_config/presentation/pages/delivery_config_form.cpp  part of the guarded delivery config page
inventory/presentation/pages/stock_routes.cpp           routes only
permission/presentation/pages/role_detail_page.cpp      the role edit form is a dialog
permission/presentation/pages/roles_page.cpp            the create-role form is a sheet
pos/presentation/pages/pos_terminals_page.cpp           the terminal form is a sheet
product/eproduct/presentation/pages/eproduct_page.cpp   the reason is a dialog
product/presentation/pages/create/                      parts of the product editor, which keeps its own draft-aware guard
product/presentation/pages/edit/                        parts of the product editor, which keeps its own draft-aware guard
printing/presentation/pages/printer_settings_page.cpp   the new-profile name is a dialog
printing/presentation/pages/profile_export.cpp          dialogs
printing/presentation/pages/profile_import.cpp          dialogs
spin/presentation/pages/spin_games_list_page.cpp        the game name is a dialog
store/presentation/pages/store_settings_cards.cpp       part of the guarded store settings page
store_management/presentation/pages/store_hub_roles_tab.cpp  the create-role form is a dialog
subscription/presentation/pages/admin_subscription_dashboard_page.cpp  reasons and broadcasts are sheets
subscription/presentation/pages/admin_subscription_detail_page.cpp     notes and reasons are sheets
uom/presentation/pages/unit_management_page.cpp         the unit form is a dialog
wallet/presentation/pages/admin_store_withdrawals_page.cpp  the note is a dialog
'
unguarded=""
for f in $(find "$src/feature" -path '*/presentation/pages/*.cpp' | sort); do
  rel=${f#"$src/feature/"}
  listed=0
  while read -r entry _; do
    case $entry in
      */) [[ $rel == "$entry"* ]] && listed=1 ;;
      ?*) [[ $rel == "$entry" ]] && listed=1 ;;
    esac
  done <<<"$unguarded_ok"
  [ "$listed" = 1 ] && continue
  # The record form frame guards the pages made on it.
  grep -qE '\b(guardUnsavedInput|setLeaveGuard)\(' "$f" && continue
  grep -qs 'public RecordFormFrame\b' "$f" "${f%.cpp}.h" && continue
  typed=$(awk '
    /new (QLineEdit|QPlainTextEdit|QTextEdit|QSpinBox|QDoubleSpinBox|CustomTextField)[^A-Za-z0-9_]/ { line = $0; at = FNR; next }
    at && FNR == at + 1 { if ((line $0) !~ /[Ss]earch/) { print at; exit } at = 0 }
    /#include "feature\/[^"]*_form\.h"/ { print FNR; exit }
  ' "$f")
  [ -n "$typed" ] && unguarded="$unguarded$f:$typed: typed input on a page without guardUnsavedInput
"
done
report "a form page with typed input asks before it is left (guardUnsavedInput)" "${unguarded%
}"

# The wheel over a value control is the theme's rule.
# shellcheck disable=SC2086
wheels=$(grep -lE 'QEvent::Wheel' $files | xargs -r grep -lE '\b(QComboBox|QAbstractSpinBox|QSpinBox|QDoubleSpinBox|QSlider)\b' \
  | sed 's/$/: filters the wheel over a value control/')
report "the wheel over a drop-down, spin box or slider scrolls the page by the theme's rule" "$wheels"

exit $status
