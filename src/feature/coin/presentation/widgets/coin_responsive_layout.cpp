/*
 * Turns the width of the whole window into one of four layout classes, and the class into widths,
 * paddings and column counts. The size queries go through layoutClass(), so the breakpoints live
 * in one place and nothing is stored between calls. The wrapper from tabBody() asks again on each
 * resize and show, then lays out its child by hand.
 */
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QWidget>

#include <algorithm>

namespace zv {

namespace {

bool coinWide(CoinLayoutClass c)
{
    return c == CoinLayoutClass::desktop || c == CoinLayoutClass::tablet;
}

// Keeps its one child no wider than the coin pages allow, at the top centre. It places the
// child by hand: a minimum width on the child would keep the window from shrinking.
class CoinTabBody final : public QWidget {
public:
    CoinTabBody(QWidget *content, QWidget *parent) : QWidget(parent), m_content(content)
    {
        content->setParent(this);
        setObjectName(QStringLiteral("coinTabBody"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // The wrapper has no layout to work out its size, so both hints are passed on from the child.
    QSize sizeHint() const override { return m_content->sizeHint(); }
    QSize minimumSizeHint() const override { return m_content->minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // Placed again on show because the wrapper may have joined another window since its last
        // resize, and the limit depends on that window's width.
        place();
    }

private:
    void place()
    {
        const std::optional<int> limit = CoinResponsive::maxContentWidth(CoinResponsive::windowWidthOf(this));
        // The class comes from the window but the room from the wrapper. In a 1200 wide window the
        // limit is 1040: a wrapper of 1100 puts the child at x = 30, one of 900 gives it all 900
        // at x = 0.
        const int w = limit ? std::min(*limit, width()) : width();
        m_content->setGeometry((width() - w) / 2, 0, w, height());
    }
    QWidget *m_content;
};

} // namespace

CoinLayoutClass CoinResponsive::layoutClass(int windowWidth)
{
    // Tested from the widest down, each bound belonging to the wider class: 950 is desktop, 949
    // and 600 are tablet, 599 and 300 are phone, 299 is watch.
    if (windowWidth >= 950)
        return CoinLayoutClass::desktop;
    if (windowWidth >= 600)
        return CoinLayoutClass::tablet;
    if (windowWidth < 300)
        return CoinLayoutClass::watch;
    return CoinLayoutClass::phone;
}

CoinLayoutClass CoinResponsive::layoutClass(const QWidget *view)
{
    return layoutClass(windowWidthOf(view));
}

int CoinResponsive::windowWidthOf(const QWidget *view)
{
    // A width of 0 falls into the watch class, so a null view ends up with the phone's values.
    if (!view)
        return 0;
    const QWidget *window = view->window();
    return window ? window->width() : view->width();
}

std::optional<int> CoinResponsive::maxContentWidth(int windowWidth)
{
    switch (layoutClass(windowWidth)) {
    case CoinLayoutClass::desktop:
        return 1040;
    case CoinLayoutClass::tablet:
        return 720;
    case CoinLayoutClass::phone:
    case CoinLayoutClass::watch:
        break;
    }
    return std::nullopt;
}

int CoinResponsive::pagePadding(int windowWidth)
{
    switch (layoutClass(windowWidth)) {
    case CoinLayoutClass::desktop:
        return 32;
    case CoinLayoutClass::tablet:
        return 24;
    case CoinLayoutClass::phone:
    case CoinLayoutClass::watch:
        break;
    }
    return 16;
}

int CoinResponsive::statGridColumns(int windowWidth)
{
    return layoutClass(windowWidth) == CoinLayoutClass::desktop ? 4 : 2;
}

int CoinResponsive::listGridColumns(int windowWidth)
{
    switch (layoutClass(windowWidth)) {
    case CoinLayoutClass::desktop:
        return 3;
    case CoinLayoutClass::tablet:
        return 2;
    case CoinLayoutClass::phone:
    case CoinLayoutClass::watch:
        break;
    }
    return 1;
}

bool CoinResponsive::useDialogSurface(int windowWidth)
{
    return coinWide(layoutClass(windowWidth));
}

QMargins CoinResponsive::listPadding(int windowWidth, int bottom)
{
    const int padding = pagePadding(windowWidth);
    return QMargins(padding, padding, padding, bottom);
}

QWidget *CoinResponsive::tabBody(QWidget *content, QWidget *parent)
{
    return new CoinTabBody(content, parent);
}

} // namespace zv
