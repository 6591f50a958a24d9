/*
 * Wraps a ready-made widget in a see-through dialog sized against its opener's window, and returns
 * it for the caller to show.
 */
#include "feature/promotion/presentation/widgets/promotion_dialogs.h"

#include "core/services/translator.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/see_through.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

namespace zv {

QDialog *promotionOverlayDialog(QWidget *anchor, const QString &name, QSize maxSize, QWidget *content)
{
    auto *dialog = new QDialog(anchor->window());
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    makeSeeThrough(dialog);
    dialog->setWindowFlag(Qt::FramelessWindowHint);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(0, 0, 0, 0);
    content->setParent(dialog);
    column->addWidget(content);
    const QSize host = anchor->window()->size();
    // The floor of 200 is applied last, so it wins over both `maxSize` and a small window: a host
    // 230 wide gives 182 after the inset, then 200.
    dialog->resize(std::max(200, std::min(maxSize.width(), host.width() - 48)),
                   std::max(200, std::min(maxSize.height(), host.height() - 48)));
    return dialog;
}

} // namespace zv
