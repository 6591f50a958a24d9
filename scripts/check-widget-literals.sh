#!/usr/bin/env bash
# Fails when a view sets a text with letters on a widget straight from a literal, without the
# translation: a label, button, hint, tool tip, title, list item or tab. Deliberate fixed texts
# (the fixed English texts of the printing pages, the Telegram page, the administrators' pages,
# brand names, ...) are listed in scripts/widget-literal-exceptions.txt as "path<TAB>literal".
set -uo pipefail
src="${1:-$(dirname "$0")/../src}"
exceptions="${2:-$(dirname "$0")/widget-literal-exceptions.txt}"

pattern='(setText|setPlaceholderText|setToolTip|setWindowTitle|setTitle|addItem|addTab|plainLabel|new QLabel|new QPushButton|new QCheckBox|new QRadioButton|setAccessibleName)\((QStringLiteral|QString::fromUtf8|tr)\("[^"]*[A-Za-z][^"]*"'

found=$(cd "$src/.." && grep -rnoE "$pattern" --include='*.cpp' src/feature src/shared src/app 2>/dev/null \
  | sed -E 's/^([^:]+):[0-9]+:.*\("([^"]*)"$/\1\t\2/' | sort -u)
allowed=$(grep -v '^#' "$exceptions" | grep -v '^$' | sort -u)
new=$(comm -23 <(printf '%s\n' "$found") <(printf '%s\n' "$allowed"))
if [ -n "$new" ]; then
  echo "texts set on widgets without the translation (use t(\"feature.key\"), or list a fixed text in $exceptions):" >&2
  printf '%s\n' "$new" >&2
  exit 1
fi
exit 0
