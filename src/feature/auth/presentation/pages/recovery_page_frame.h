#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

namespace zv {

class AuthBackButton;

// The frame of the recovery pages: background, scroll view and responsive panel, with the
// back button, icon tile, title and text at the top of the returned column.
struct RecoveryPageFrame {
    AuthBackButton *back = nullptr;
    QWidget *column = nullptr;
    QVBoxLayout *layout = nullptr;

    static RecoveryPageFrame build(QWidget *page, const QString &icon, const QString &title, const QString &text);
};

} // namespace zv
