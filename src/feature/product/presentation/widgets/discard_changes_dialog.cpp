/*
 * Asks before unsaved input is dropped, in a window-modal dialog built anew for the call. The
 * function returns as soon as the dialog is open; the answer comes later, when a button, Escape or
 * the window's close box ends the dialog and its finished signal runs the callback. Accepted means
 * discard, and another ending counts as keep editing.
 */
#include "feature/product/presentation/widgets/discard_changes_dialog.h"

#include "core/services/translator.h"
#include "shared/widgets/plain_label.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

void askDiscardChanges(QWidget *parent, std::function<void(bool discard)> answered, const QString &kept)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("productDiscardDialog"));
    // Without this a closed dialog would stay in memory until the parent went.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(t("product.detail.discard.title"));
    auto *column = new QVBoxLayout(dialog);
    PlainLook title;
    title.weight = 600;
    column->addWidget(plainLabel(t("product.detail.discard.title"), title, dialog));
    PlainLook message;
    message.wrap = true;
    column->addWidget(plainLabel(t("product.detail.discard.message"), message, dialog));
    if (!kept.isEmpty()) {
        QLabel *keptLine = plainLabel(t("product.detail.discard.kept", {{QStringLiteral("kept"), kept}}), message, dialog);
        keptLine->setObjectName(QStringLiteral("productDiscardKept"));
        column->addWidget(keptLine);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *keep = new QPushButton(t("product.detail.discard.keep_editing"), dialog);
    keep->setObjectName(QStringLiteral("productDiscardKeep"));
    // Enter keeps editing, the choice that loses nothing, unless focus has moved to the discard
    // button.
    keep->setDefault(true);
    auto *discard = new QPushButton(t("product.edit.discard"), dialog);
    discard->setObjectName(QStringLiteral("productDiscardConfirm"));
    discard->setStyleSheet(QStringLiteral("color:white;background:#D32F2F;border-radius:6px;padding:6px 14px;"));
    buttons->addWidget(keep);
    buttons->addWidget(discard);
    column->addLayout(buttons);
    QObject::connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(discard, &QPushButton::clicked, dialog, &QDialog::accept);
    // With parent as the context, the connection ends when parent is destroyed. The callback may
    // be empty, and calling an empty std::function would throw.
    QObject::connect(dialog, &QDialog::finished, parent, [answered = std::move(answered)](int result) {
        if (answered)
            answered(result == QDialog::Accepted);
    });
    dialog->open();
}

} // namespace zv
