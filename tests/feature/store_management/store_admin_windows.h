#pragma once

#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QWidget>

namespace zv::testing {

// A visible top-level window of type W and that name, or a visible child of one so named.
template <class W> W *visibleStoreAdminWindow(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *w = qobject_cast<W *>(top); w && top->objectName() == name)
            return w;
        if (auto *w = top->findChild<W *>(name); w && w->isVisible())
            return w;
    }
    return nullptr;
}

// Closes every sheet and dialog still open, then lets them go.
inline void rejectOpenStoreAdminDialogs()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    spinFor(20);
}

} // namespace zv::testing
