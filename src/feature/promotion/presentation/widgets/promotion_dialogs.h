#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace zv {

// A transparent, frameless dialog over the opener's window holding `content`, inset 24 from
// the window's edges and at most `maxSize`; deleted on close.
QDialog *promotionOverlayDialog(QWidget *anchor, const QString &name, QSize maxSize, QWidget *content);

} // namespace zv
