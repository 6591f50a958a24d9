/*
 * Checks how a RecordListFrame turns the state of a paged list into header and footer phases of
 * the refresh controller, when it lets a further page load, and how tall it makes its tiles. Test
 * and frame share one RefreshBloc, so a test hands lists to the frame and reads the result from
 * the bloc's controller. What follow() does depends on the states it was given before, so the
 * steps of a case run in order on one frame, and each case starts with a new frame and bloc.
 */
#include "shared/widgets/record_list_frame.h"

#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/refresh_phases.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zv {
namespace {

using List = PagedList<int, int>;

// The list holds no records; the tests vary only its phase and whether more can follow.
List listIn(PagedPhase phase, bool hasMore)
{
    List list;
    list.phase = phase;
    list.hasMore = hasMore;
    return list;
}

// How a list's loads end reaches the refresher once for each end, and only the state that
// records a failure asks for a toast.
TEST(RecordListFrame, EachEndOfALoadReachesTheRefresherOnce)
{
    struct Step {
        PagedPhase phase;
        bool hasMore;
        // The return value expected from follow(); the two phases after it are those the
        // controller must show once the step is done.
        bool toast;
        RefreshHeaderPhase header;
        RefreshFooterPhase footer;
    };
    const struct {
        const char *name;
        QList<Step> steps;
    } cases[] = {
        {"a first page with more",
         {{PagedPhase::firstLoad, false, false, RefreshHeaderPhase::idle, RefreshFooterPhase::idle},
          {PagedPhase::loaded, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::idle}}},
        {"a further page that ends the list",
         {{PagedPhase::loaded, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::idle},
          {PagedPhase::loadingMore, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::idle},
          {PagedPhase::loaded, false, false, RefreshHeaderPhase::completed, RefreshFooterPhase::noMore}}},
        {"a failed further page toasts once",
         {{PagedPhase::loaded, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::idle},
          {PagedPhase::loadingMore, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::idle},
          {PagedPhase::failed, true, true, RefreshHeaderPhase::completed, RefreshFooterPhase::failed},
          {PagedPhase::failed, true, false, RefreshHeaderPhase::completed, RefreshFooterPhase::failed}}},
        {"a failed refresh",
         {{PagedPhase::refreshing, true, false, RefreshHeaderPhase::idle, RefreshFooterPhase::idle},
          {PagedPhase::failed, true, true, RefreshHeaderPhase::failed, RefreshFooterPhase::idle}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto refresh = std::make_shared<RefreshBloc>();
        RecordListFrame frame(QStringLiteral("test"), QStringLiteral("Test"), refresh, RefreshConfig{});
        for (const Step &step : c.steps) {
            // The phase before a failure decides where it shows: after loadingMore the footer
            // fails and the header stays completed, after refreshing it is the header. A second
            // failed state in a row returns false, so the toast is not repeated.
            EXPECT_EQ(frame.follow(listIn(step.phase, step.hasMore)), step.toast);
            EXPECT_EQ(refresh->controller().headerPhase(), step.header);
            EXPECT_EQ(refresh->controller().footerPhase(), step.footer);
        }
    }
}

TEST(RecordListFrame, ALoadMoreWaitsForTheFirstPageAndStopsAtTheEnd)
{
    const struct {
        PagedPhase phase;
        bool hasMore;
        bool allowed;
        RefreshFooterPhase footer;
    } cases[] = {
        {PagedPhase::idle, false, false, RefreshFooterPhase::idle},
        {PagedPhase::firstLoad, false, false, RefreshFooterPhase::idle},
        {PagedPhase::loaded, false, false, RefreshFooterPhase::noMore},
        {PagedPhase::loaded, true, true, RefreshFooterPhase::loading},
        {PagedPhase::failed, true, true, RefreshFooterPhase::loading},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.phase));
        auto refresh = std::make_shared<RefreshBloc>();
        // The footer starts as loading, so a refusal has to settle it: idle while there is no
        // first page, noMore at the end of the list. A failed list with more to come is allowed,
        // which makes a retry possible.
        refresh->controller().setFooterPhase(RefreshFooterPhase::loading);
        RecordListFrame frame(QStringLiteral("test"), QStringLiteral("Test"), refresh, RefreshConfig{});
        EXPECT_EQ(frame.mayLoadMore(listIn(c.phase, c.hasMore)), c.allowed);
        EXPECT_EQ(refresh->controller().footerPhase(), c.footer);
    }
}

// Tiles shown before the list had its width, as on a page's first state, take the height their
// cells have once it is laid out, and follow the window as it widens.
TEST(RecordListFrame, ATilesHeightFollowsTheWidthOfItsCell)
{
    auto refresh = std::make_shared<RefreshBloc>();
    RecordListFrame frame(QStringLiteral("test"), QStringLiteral("Test"), refresh, RefreshConfig{});
    frame.resize(RecordListFrame::tabletFrom + 60, 700);
    QList<QWidget *> cards;
    for (int i = 0; i < 4; ++i)
        cards.append(new QWidget);
    RecordGrid grid;
    // Half the cell's width is easy to verify: a cell of 300 must give a tile of 150.
    grid.tileHeight = [](int cellWidth) { return cellWidth / 2; };
    frame.showCards(cards, grid, false);
    frame.show();
    ASSERT_GT(frame.columns(), 1);
    // A card of 0 by 0 would satisfy the ratio, so a real width is required too; the 2 pixels
    // allow for rounding.
    const auto fits = [&] { return cards[0]->width() > 100 && std::abs(cards[0]->height() - cards[0]->width() / 2) <= 2; };
    EXPECT_TRUE(testing::waitUntil(fits)) << cards[0]->width() << "x" << cards[0]->height();
    // The old size already fits the ratio, so after the resize the height must also differ from
    // this one.
    const int before = cards[0]->height();
    frame.resize(RecordListFrame::desktopFrom - 10, 700);
    EXPECT_TRUE(testing::waitUntil([&] { return fits() && cards[0]->height() != before; }))
        << cards[0]->width() << "x" << cards[0]->height();
}

} // namespace
} // namespace zv
