/*
 * Sorts a window width into one of four screen classes and derives paddings and the content limit
 * from that class alone, so widths within one class give the same layout.
 */
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"

#include <QWidget>

namespace zv {

SpinResponsive SpinResponsive::forWidth(int windowWidth)
{
    SpinResponsive r;
    // Each lower bound belongs to its class: 950 is desktop, 949 and 600 are tablet, 599 and 300
    // are phone, 299 is watch.
    if (windowWidth >= 950)
        r.screen = ScreenClass::desktop;
    else if (windowWidth >= 600)
        r.screen = ScreenClass::tablet;
    else if (windowWidth < 300)
        r.screen = ScreenClass::watch;
    else
        r.screen = ScreenClass::phone;
    return r;
}

SpinResponsive SpinResponsive::of(const QWidget *widget)
{
    // With no widget to measure, 1366 lands in the desktop class.
    if (!widget)
        return forWidth(1366);
    const QWidget *window = widget->window();
    return forWidth(window ? window->width() : widget->width());
}

std::optional<int> SpinResponsive::maxContentWidth() const
{
    if (isDesktop())
        return 1120;
    if (isTablet())
        return 720;
    return std::nullopt;
}

int SpinResponsive::pagePadding() const
{
    return isDesktop() ? 32 : isTablet() ? 24 : 16;
}

QMargins SpinResponsive::listPadding(int bottom) const
{
    const int pad = pagePadding();
    return QMargins(pad, pad, pad, bottom);
}

void SpinResponsive::applyPageBody(QWidget *child) const
{
    if (child)
        child->setMaximumWidth(maxContentWidth().value_or(QWIDGETSIZE_MAX));
}

} // namespace zv
