#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace zv {

// The spin pages' layout values by screen class, from the window's width (not the enclosing
// view's). A watch takes the phone values but counts as wide, never as a phone.
struct SpinResponsive {
    enum class ScreenClass { desktop, tablet, phone, watch };

    ScreenClass screen = ScreenClass::desktop;

    static SpinResponsive forWidth(int windowWidth);
    // From the window `widget` stands in (the widget itself when it has none).
    static SpinResponsive of(const QWidget *widget);

    bool isDesktop() const { return screen == ScreenClass::desktop; }
    bool isTablet() const { return screen == ScreenClass::tablet; }
    bool isPhone() const { return screen == ScreenClass::phone; }
    bool isWide() const { return screen != ScreenClass::phone; }

    std::optional<int> maxContentWidth() const; // none: unbounded
    int pagePadding() const;
    bool useTwoColumnEditor() const { return isDesktop(); }
    int gamesGridColumns() const { return isDesktop() || isTablet() ? 2 : 1; }
    int statGridColumns() const { return isDesktop() ? 4 : 2; }
    bool useDialogSurface() const { return isDesktop() || isTablet(); }
    // The page padding on the left, top and right, and `bottom` below.
    QMargins listPadding(int bottom = 100) const;
    // Limits `child` to the content width; the caller centres it at the top.
    void applyPageBody(QWidget *child) const;

    bool operator==(const SpinResponsive &) const = default;
};

} // namespace zv
