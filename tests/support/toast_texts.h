#pragma once

#include "shared/widgets/app_message.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace zv::testing {

// The texts of the toasts standing over `context`'s window.
inline QStringList toastTexts(QWidget *context)
{
    QStringList texts;
    QWidget *anchor = AppMessage::anchorFor(context);
    if (!anchor)
        return texts;
    for (QWidget *toast : AppMessageOverlay::of(anchor)->toasts()) {
        for (QLabel *label : toast->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts.append(label->text());
    }
    return texts;
}

} // namespace zv::testing
