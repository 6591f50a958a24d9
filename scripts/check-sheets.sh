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

# The wheel over a value control is the theme's rule.
# shellcheck disable=SC2086
wheels=$(grep -lE 'QEvent::Wheel' $files | xargs -r grep -lE '\b(QComboBox|QAbstractSpinBox|QSpinBox|QDoubleSpinBox|QSlider)\b' \
  | sed 's/$/: filters the wheel over a value control/')
report "the wheel over a drop-down, spin box or slider scrolls the page by the theme's rule" "$wheels"

exit $status
