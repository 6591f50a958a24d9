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
    dialog->resize(std::max(200, std::min(maxSize.width(), host.width() - 48)),
                   std::max(200, std::min(maxSize.height(), host.height() - 48)));
    return dialog;
}

QDialog *promotionConfirmDialog(QWidget *anchor, const PromotionConfirm &confirm)
{
    auto *dialog = new QDialog(anchor->window());
    dialog->setObjectName(confirm.name);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(confirm.title);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    auto *heading = plainLabel(confirm.title, dialog);
    heading->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    column->addWidget(heading);
    auto *text = plainLabel(confirm.message, dialog);
    text->setObjectName(confirm.prefix + QStringLiteral("ConfirmText"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setObjectName(confirm.prefix + QStringLiteral("ConfirmCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *ok = new QPushButton(confirm.okText, dialog);
    ok->setObjectName(confirm.prefix + QStringLiteral("ConfirmOk"));
    ok->setDefault(true);
    ok->setStyleSheet(confirm.okStyle);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    return dialog;
}

} // namespace zv
