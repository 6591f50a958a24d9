#pragma once

#include "shared/bloc/paged_list.h"

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMouseEvent;
class QResizeEvent;
class QScrollArea;
class QToolButton;

namespace zv {

class AppSearchTextField;
class CustomAppBar;
class EasyRefresher;
class RefreshBloc;
struct RefreshConfig;

// A card of a record list: a press anywhere on it opens the record.
class RecordCard final : public QFrame {
public:
    explicit RecordCard(const QString &objectName, QWidget *parent = nullptr);
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// How the cards of a record list sit in their grid.
struct RecordGrid {
    QMargins margins{12, 12, 12, 96};
    int spacing = 12;
    // A tile's height for the width of its cell, where the grid has more than one column; 0 (or
    // no function) leaves the card its own height.
    std::function<int(int cellWidth)> tileHeight;
    bool stretchColumns = false;
};

// The frame of a page that lists records: an app bar, optional bands under it, a body that
// shows either a message (loading, empty, failed) or the cards in a grid of 1 to 3 columns
// under pull-to-refresh and load-more, and a floating button at the bottom right. Parts are
// named "<prefix>ListAppBar", "<prefix>SearchBand", "<prefix>ListSearch", "<prefix>ListFilter",
// "<prefix>ListScroll", "<prefix>ListRefresher", "<prefix>ListMessage" and "<prefix>ListContent".
class RecordListFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int desktopFrom = 950;
    static constexpr int tabletFrom = 600;

    // Columns for a window width: 3 on a desktop, 2 on a tablet, 1 (a list) on a phone.
    static int columnsFor(int width);

    RecordListFrame(const QString &prefix, const QString &title, std::shared_ptr<RefreshBloc> refresh,
                    const RefreshConfig &config, QWidget *parent = nullptr);
    ~RecordListFrame() override;

    CustomAppBar *appBar() const;
    // The filter button on the app bar.
    QToolButton *addFilterButton(const QString &toolTip);
    // A tinted band under the bar holding a search field that settles after 500 ms.
    AppSearchTextField *addSearchBand(const QString &hint);
    // A widget between the bar (and its bands) and the body.
    void addHeader(QWidget *header);
    // The round "add" button; the page may wrap it (in a permission guard) and hand the wrapper
    // to setFloating.
    QToolButton *createButton(const QString &objectName);
    void setFloating(QWidget *floating, int margin = 24);

    EasyRefresher *refresher() const;
    QScrollArea *scroll() const;
    RefreshBloc &refresh() const;
    int columns() const;
    // Called when a resize changes the number of columns (the page lays its cards out again).
    void setOnColumnsChanged(std::function<void()> callback);

    void showMessage(QWidget *message);
    void showCards(const QList<QWidget *> &cards, const RecordGrid &grid, bool hasMore);
    // Content of the page's own making in the scrolling body.
    void showContent(QWidget *content, bool hasMore);

    // Tells the refresher how the last load of `list` ended, once for each end. True when this
    // state is the one that records a failure (the page may toast it once).
    template <class Row, class Query> bool follow(const PagedList<Row, Query> &list)
    {
        return followPhase(list.phase, list.hasMore);
    }
    // Whether a load-more of `list` may be asked now; otherwise the footer is told why not: the
    // first page still on its way decides whether there is more, and at the end there is none.
    template <class Row, class Query> bool mayLoadMore(const PagedList<Row, Query> &list)
    {
        return mayLoadMorePhase(list.phase, list.hasMore);
    }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool followPhase(PagedPhase phase, bool hasMore);
    bool mayLoadMorePhase(PagedPhase phase, bool hasMore);
    void placeFloating();

    struct Parts;
    std::unique_ptr<Parts> m_f;
};

} // namespace zv
