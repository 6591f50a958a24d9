#pragma once

#include <QMargins>

#include <optional>

class QWidget;

namespace zv {

enum class CoinLayoutClass { desktop, tablet, phone, watch };

// The layout values of every coin page, from the width of the whole window (not of the view).
// The watch class takes the phone's values; nothing is cached.
class CoinResponsive {
public:
    static CoinLayoutClass layoutClass(int windowWidth);
    static CoinLayoutClass layoutClass(const QWidget *view);

    // None: unlimited.
    static std::optional<int> maxContentWidth(int windowWidth);
    static int pagePadding(int windowWidth);
    static int statGridColumns(int windowWidth);
    static int listGridColumns(int windowWidth);
    // A form opens as a centred dialog, else as a sheet from the bottom.
    static bool useDialogSurface(int windowWidth);
    // The page padding at the left, top and right; `bottom` below.
    static QMargins listPadding(int windowWidth, int bottom = 16);

    // The width of the window that holds the view (the view's own without a window).
    static int windowWidthOf(const QWidget *view);

    // The content limited to maxContentWidth and kept at the top centre, worked out again from
    // the window's width whenever the wrapper is resized. The wrapper takes the content.
    static QWidget *tabBody(QWidget *content, QWidget *parent = nullptr);
};

} // namespace zv
