#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace zv {

// A transparent, frameless dialog over the opener's window holding `content`, inset 24 from
// the window's edges and at most `maxSize`; deleted on close.
QDialog *promotionOverlayDialog(QWidget *anchor, const QString &name, QSize maxSize, QWidget *content);

// A confirmation over the opener's window: the title, the message, a text "cancel" button that
// rejects and the confirm button (styled by `okStyle`) that accepts; deleted on close. The
// buttons are named `<prefix>ConfirmCancel` and `<prefix>ConfirmOk`, the message
// `<prefix>ConfirmText`.
struct PromotionConfirm {
    QString name;
    QString prefix;
    QString title;
    QString message;
    QString okText;
    QString okStyle;
};
QDialog *promotionConfirmDialog(QWidget *anchor, const PromotionConfirm &confirm);

} // namespace zv
