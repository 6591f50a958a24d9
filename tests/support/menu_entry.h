#pragma once

#include <QAction>
#include <QColor>
#include <QLabel>
#include <QTest>
#include <QWidgetAction>

namespace zv::testing {

// The colour a menu entry's text is drawn in: an entry in its own row (a destructive action) has
// it from the row's label; a plain entry has none of its own (invalid colour).
inline QColor menuEntryInk(QAction *action)
{
    auto *entry = qobject_cast<QWidgetAction *>(action);
    if (!entry || !entry->defaultWidget())
        return {};
    auto *label = entry->defaultWidget()->findChild<QLabel *>(QStringLiteral("destructiveMenuText"));
    if (!label)
        return {};
    label->ensurePolished();
    return label->palette().color(label->foregroundRole());
}

// Presses the entry as a click would: on its own row when it has one, else through the action.
inline void pressMenuEntry(QAction *action)
{
    if (auto *entry = qobject_cast<QWidgetAction *>(action); entry && entry->defaultWidget())
        QTest::mouseClick(entry->defaultWidget(), Qt::LeftButton, {}, QPoint(4, 4));
    else
        action->trigger();
}

} // namespace zv::testing
