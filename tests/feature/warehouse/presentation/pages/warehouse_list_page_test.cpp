/*
 * Drives the warehouse list page against a fake repository, from the plain layout and capacity
 * helpers up to clicks on a shown page. The fixture seeds four warehouses; open() wires the page's
 * links to recording lambdas and waits until the cards are up. The tests then act through widgets
 * found by object name and compare two sides: what the page shows and which calls the fake
 * recorded. Answers arrive through the event loop, so checks for a change wait with waitUntil,
 * while checks that nothing happens first let the loop run with spinFor.
 */
#include "../../warehouse_page_fixture.h"

#include "core/services/translator.h"
#include "shared/widgets/permission_guard.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "feature/warehouse/presentation/pages/warehouse_list_page.h"
#include "feature/warehouse/presentation/widgets/warehouse_badges.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// 950 and 600 are the lowest widths of their bands, so each is paired with the width one pixel
// below, where the narrower layout begins.
TEST(WarehouseListLayoutTest, FollowsTheWindowWidth)
{
    EXPECT_EQ(warehouseListLayoutFor(950), (WarehouseListLayout{2, 32}));
    EXPECT_EQ(warehouseListLayoutFor(949), (WarehouseListLayout{2, 24}));
    EXPECT_EQ(warehouseListLayoutFor(600), (WarehouseListLayout{2, 24}));
    EXPECT_EQ(warehouseListLayoutFor(599), (WarehouseListLayout{1, 16}));
}

TEST(WarehouseCapacityBarTest, ShowsUsedOfTotalWithTheRatiosColour)
{
    const QColor red(0xE5, 0x39, 0x35), orange(0xFB, 0x8C, 0x00), green(0x43, 0xA0, 0x47);
    struct Case {
        double used, total;
        std::optional<WarehouseCapacityUnit> unit;
        CapacityBarView view;
    };
    // The ratio is held to 0..1 while the amounts in the text stay as given: 150 of 100 gives 1.0
    // but still reads "150.0 / 100.0", and -5 of 30 gives 0.0 and reads "-5.0". With no unit the
    // text falls back to m³. 12.25 / 30 is about 0.408, shown as 41%, and 12.25 itself is rounded
    // up to 12.3.
    const Case cases[] = {
        {95, 100, WarehouseCapacityUnit::m3, {0.95, QStringLiteral("95.0 / 100.0 m3 (95%)"), red}},
        {75, 100, WarehouseCapacityUnit::pallet, {0.75, QStringLiteral("75.0 / 100.0 pallet (75%)"), orange}},
        {70, 100, WarehouseCapacityUnit::sqm, {0.70, QStringLiteral("70.0 / 100.0 sqm (70%)"), green}},
        {150, 100, WarehouseCapacityUnit::m3, {1.0, QStringLiteral("150.0 / 100.0 m3 (100%)"), red}},
        {12.25, 30, std::nullopt, {12.25 / 30, QStringLiteral("12.3 / 30.0 m³ (41%)"), green}},
        {-5, 30, std::nullopt, {0.0, QStringLiteral("-5.0 / 30.0 m³ (0%)"), green}},
    };
    for (const Case &c : cases) {
        // All rows run through the same three expectations, so the trace is what tells which row
        // failed.
        SCOPED_TRACE(c.view.text.toStdString());
        const CapacityBarView view = capacityBarView(c.used, c.total, c.unit);
        EXPECT_DOUBLE_EQ(view.ratio, c.view.ratio);
        EXPECT_EQ(view.text, c.view.text);
        EXPECT_EQ(view.color, c.view.color);
    }
}

struct WarehouseListPageTest : ::testing::Test {
    std::shared_ptr<testing::FakeWarehouseRepository> repo = std::make_shared<testing::FakeWarehouseRepository>();
    std::unique_ptr<PermissionCubit> permissions = testing::warehouseManager();
    // Declared after permissions and therefore destroyed before it, because the page's links hold
    // a raw pointer to that holder.
    std::unique_ptr<WarehouseListPage> page;
    QList<std::optional<Warehouse>> formsOpened;
    QStringList detailsOpened;

    // Loads the texts first, since labels are later compared with translated strings. The rows
    // cover different card states: main is the default and 95% full, shop has a capacity of 0,
    // cold is 9 of 20 full, and old is inactive with neither type nor capacity.
    WarehouseListPageTest()
    {
        testing::warehouseTexts();
        Warehouse main = testing::warehouseOf(QStringLiteral("wh-main"), QStringLiteral("ឃ្លាំងធំ Main Warehouse"), true);
        main.capacity = 100;
        main.capacityUsed = 95;
        main.capacityUnit = WarehouseCapacityUnit::m3;
        Warehouse shop = testing::warehouseOf(QStringLiteral("wh-shop"), QStringLiteral("Toul Kork Shop"));
        shop.type = WarehouseType::retail;
        shop.capacity = 0;
        Warehouse cold = testing::warehouseOf(QStringLiteral("wh-cold"), QStringLiteral("Cold Room · បន្ទប់ត្រជាក់"));
        cold.type = WarehouseType::coldStorage;
        cold.capacity = 20;
        cold.capacityUsed = 9;
        Warehouse old = testing::warehouseOf(QStringLiteral("wh-old"), QStringLiteral("Old Depot"));
        old.type.reset();
        old.status = Status::inactive;
        // The order counts: main and shop come first and so share the top row of the two-column
        // grid.
        repo->all = {main, shop, cold, old};
    }

    // Without a holder the page gets the manager's grants. The default width of 1366 gives the
    // two-column layout. The ASSERT at the end leaves just this helper, so a test body runs on
    // after it fails.
    void open(PermissionCubit *holder = nullptr, QSize size = QSize(1366, 768))
    {
        WarehousePageLinks links;
        links.permissions = holder ? holder : permissions.get();
        // Answering true tells the page that the form changed something, which is what makes it
        // reload; the edit test relies on this.
        links.openForm = [this](QWidget *, std::optional<Warehouse> w) -> Job<bool> {
            formsOpened.append(w);
            co_return true;
        };
        links.openDetail = [this](QWidget *, QString id) -> Job<> {
            detailsOpened.append(id);
            co_return;
        };
        page = std::make_unique<WarehouseListPage>(links, std::make_shared<WarehouseListBloc>(repo));
        page->resize(size);
        page->show();
        // Success alone is not enough, as the cards must exist too. Any test that replaces the
        // seeded rows has to keep a "wh-old" on the first page, or this wait runs out.
        ASSERT_TRUE(waitUntil([&] { return page->bloc()->state().status == WarehouseListStatus::success && card(QStringLiteral("wh-old")); }));
    }
    // Looks the card up afresh on each call and returns null when there is none, so tests can wait
    // for a card to appear or to go. Avoid keeping the pointer across a reload.
    QWidget *card(const QString &id) const
    {
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("warehouseCard")))
            if (w->property("warehouseId").toString() == id)
                return w;
        return nullptr;
    }
    // Matches the action's data rather than its text, which keeps the tests independent of the
    // translation. Returns null when no entry carries the data.
    QAction *filterEntry(const char *data) const
    {
        for (QAction *a : page->findChild<QMenu *>(QStringLiteral("warehouseListFilterMenu"))->actions())
            if (a->data().toString() == QLatin1String(data))
                return a;
        return nullptr;
    }
    // Sends the card a context menu event and returns the sheet, or null if none shows within 2000
    // ms, so callers check the result. The card itself must exist, as sendEvent needs a receiver.
    QDialog *openMenu(const QString &id)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10), Qt::NoModifier);
        QApplication::sendEvent(card(id), &event);
        QDialog *sheet = nullptr;
        waitUntil([&] { return (sheet = page->findChild<QDialog *>(QStringLiteral("warehouseCardMenu"))) != nullptr; }, 2000);
        return sheet;
    }
};

TEST_F(WarehouseListPageTest, CardsShowTypeStatusDefaultAndCapacity)
{
    open();
    // The first load asks for page 1 with 20 rows and no filters set.
    EXPECT_EQ(repo->listQueries.first(), (WarehouseListQuery{1, 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    auto *capacity = card(QStringLiteral("wh-main"))->findChild<QLabel *>(QStringLiteral("warehouseCardCapacityText"));
    ASSERT_NE(capacity, nullptr);
    EXPECT_EQ(capacity->text(), QStringLiteral("95.0 / 100.0 m3 (95%)"));
    // No bar is drawn for a capacity of 0 (shop) nor for one that was never set (old).
    EXPECT_EQ(card(QStringLiteral("wh-shop"))->findChild<QWidget *>(QStringLiteral("warehouseCardCapacity")), nullptr);
    EXPECT_EQ(card(QStringLiteral("wh-old"))->findChild<QWidget *>(QStringLiteral("warehouseCardCapacity")), nullptr);
    EXPECT_NE(card(QStringLiteral("wh-main"))->findChild<QLabel *>(QStringLiteral("warehouseCardDefault")), nullptr);
    EXPECT_EQ(card(QStringLiteral("wh-cold"))->findChild<QLabel *>(QStringLiteral("warehouseCardDefault")), nullptr);
    EXPECT_EQ(card(QStringLiteral("wh-old"))->findChild<QLabel *>(QStringLiteral("warehouseCardType"))->text(),
              t("warehouse.type.unknown").toUpper());
    EXPECT_EQ(card(QStringLiteral("wh-old"))->findChild<QLabel *>(QStringLiteral("warehouseCardStatus"))->text(),
              t("common.status.inactive"));
    // Grid cells are twice as wide as high, side by side.
    QWidget *first = card(QStringLiteral("wh-main"));
    // Sizes are whole pixels, so an exact 2:1 is not always possible; hence the tolerance of 2.
    EXPECT_NEAR(first->width(), 2 * first->height(), 2);
    EXPECT_EQ(first->y(), card(QStringLiteral("wh-shop"))->y());
    testing::saveScreenshot(page.get(), QStringLiteral("warehouse_list_grid_1366x768"));

    // 480 is below the 600 limit, so the page drops to one column and shop moves from beside main
    // to below it.
    page->resize(480, 860);
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("wh-shop")) && card(QStringLiteral("wh-shop"))->y() > card(QStringLiteral("wh-main"))->y(); }));
    EXPECT_EQ(page->currentLayout(), (WarehouseListLayout{1, 16}));
    testing::saveScreenshot(page.get(), QStringLiteral("warehouse_list_480x860"));

    QTest::mouseClick(card(QStringLiteral("wh-cold")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return detailsOpened == QStringList{QStringLiteral("wh-cold")}; }));
}

TEST_F(WarehouseListPageTest, TheFilterAndTheSearchFetchPageOne)
{
    open();
    EXPECT_TRUE(filterEntry("all")->isChecked());
    // Choosing the entry that is already checked must not fetch again. There is no event to wait
    // for, so the loop runs for a moment before the count is compared.
    filterEntry("all")->trigger();
    testing::spinFor(20);
    EXPECT_EQ(repo->listQueries.size(), 1);
    filterEntry("inactive")->trigger();
    ASSERT_TRUE(waitUntil([&] { return repo->listQueries.size() == 2; }));
    EXPECT_EQ(repo->listQueries.last().status, Status::inactive);
    EXPECT_EQ(repo->listQueries.last().page, 1);
    EXPECT_TRUE(filterEntry("inactive")->isChecked());
    EXPECT_FALSE(filterEntry("all")->isChecked());

    AppSearchTextField *search = page->searchField();
    EXPECT_EQ(search->debounce(), 500);
    // With the real pause of 500 ms the wait below would be slower. At 0, the typed characters may
    // set off searches of their own, which is why the wait looks at the last query and not at a
    // count.
    search->setDebounce(0);
    QTest::keyClicks(search->lineEdit(), QStringLiteral(" ab "));
    // The spaces around the text reach the repository untrimmed, and the status chosen earlier
    // stays in the query.
    ASSERT_TRUE(waitUntil([&] { return repo->listQueries.last().search == QStringLiteral(" ab "); }));
    EXPECT_EQ(repo->listQueries.last().status, Status::inactive);
    EXPECT_FALSE(repo->listQueries.last().storeId);
}

TEST_F(WarehouseListPageTest, AnEditFromACardReloadsWhatThePageShows)
{
    open();
    filterEntry("inactive")->trigger();
    page->searchField()->setDebounce(0);
    QTest::keyClicks(page->searchField()->lineEdit(), QStringLiteral("ab"));
    ASSERT_TRUE(waitUntil([&] { return repo->listQueries.last().search == QStringLiteral("ab"); }));
    repo->failList.clear();
    repo->all.append(testing::warehouseOf(QStringLiteral("wh-x"), QStringLiteral("x")));
    // The filtered answer is whatever the fake holds; the menu needs a card.
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("wh-old")) != nullptr; }));
    // Counted just before the menu opens, so that the edit has to account for exactly one more
    // query.
    const qsizetype before = repo->listQueries.size();
    QDialog *sheet = openMenu(QStringLiteral("wh-old"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("warehouseMenu_edit")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repo->listQueries.size() == before + 1; }));
    EXPECT_EQ(formsOpened.first()->id, QStringLiteral("wh-old"));
    // The reload starts again at page 1 but keeps both the search and the filter.
    EXPECT_EQ(repo->listQueries.last(),
              (WarehouseListQuery{1, 20, std::nullopt, QStringLiteral("ab"), std::nullopt, Status::inactive}));
}

TEST_F(WarehouseListPageTest, TheMenuSetsTheDefaultAndDeletesAfterAsking)
{
    open();
    QDialog *sheet = openMenu(QStringLiteral("wh-main"));
    ASSERT_NE(sheet, nullptr);
    // The current default is not offered the entry that would make it the default.
    EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("warehouseMenu_set_default")), nullptr);
    sheet->reject();
    // openMenu finds the sheet by name, so one still around would be taken for the next card's
    // menu.
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QDialog *>(QStringLiteral("warehouseCardMenu")) == nullptr; }));

    sheet = openMenu(QStringLiteral("wh-cold"));
    ASSERT_NE(sheet, nullptr);
    testing::saveScreenshot(page.get(), QStringLiteral("warehouse_list_card_menu"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("warehouseMenu_set_default")), Qt::LeftButton);
    // The fake leaves its rows as they are on an update, and its answer is not marked as default.
    // The badge therefore moves through the page's own state, not through a fresh list.
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("wh-cold")) && card(QStringLiteral("wh-cold"))->findChild<QLabel *>(QStringLiteral("warehouseCardDefault")); }));
    EXPECT_EQ(card(QStringLiteral("wh-main"))->findChild<QLabel *>(QStringLiteral("warehouseCardDefault")), nullptr);
    // Once the nulls are dropped the payload holds is_default alone, so setting the default
    // touches no other field.
    EXPECT_EQ(withoutNulls(repo->updates.first().second.toJson()), (QJsonObject{{QStringLiteral("is_default"), true}}));

    sheet = openMenu(QStringLiteral("wh-shop"));
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("warehouseMenu_delete")), Qt::LeftButton);
    QDialog *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = page->findChild<QDialog *>(QStringLiteral("warehouseDeleteDialog"))) != nullptr; }));
    // Opening the dialog must not delete anything; the call goes out after the confirm button is
    // clicked.
    EXPECT_TRUE(repo->deletes.isEmpty());
    EXPECT_EQ(confirm->findChild<QLabel *>(QStringLiteral("warehouseDeleteMessage"))->text(),
              t("warehouse.confirm_delete.message", {{"name", QStringLiteral("Toul Kork Shop")}}));
    QTest::mouseClick(confirm->findChild<QPushButton *>(QStringLiteral("warehouseDeleteConfirm")), Qt::LeftButton);
    // The fake keeps deleted rows in its list too, so the card goes because the page drops it.
    ASSERT_TRUE(waitUntil([&] { return card(QStringLiteral("wh-shop")) == nullptr; }));
    EXPECT_EQ(repo->deletes, QStringList{QStringLiteral("wh-shop")});
    EXPECT_NE(card(QStringLiteral("wh-old")), nullptr);
}

TEST_F(WarehouseListPageTest, WithoutManagingThereIsNoAddButtonAndNoMenu)
{
    auto viewer = testing::warehouseGrants({{QStringLiteral("warehouse"), QStringLiteral("view")}});
    open(viewer.get());
    // The guard stays in the widget tree and is merely hidden, so the check is on visibility, not
    // on a missing widget.
    EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("warehouseListAddGuard"))->isVisible());
    // Sent by hand because openMenu would wait its full 2000 ms for a sheet that must not come.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), QPoint(10, 10), Qt::NoModifier);
    QApplication::sendEvent(card(QStringLiteral("wh-cold")), &event);
    testing::spinFor(50);
    EXPECT_EQ(page->findChild<QDialog *>(QStringLiteral("warehouseCardMenu")), nullptr);
}

TEST_F(WarehouseListPageTest, PagingOutcomesReachTheRefreshControl)
{
    // Makes 21 rows with the 20 below: the first page is full at 20 and the second holds a single
    // row. "wh-old" leads because open() waits for its card.
    repo->all = {testing::warehouseOf(QStringLiteral("wh-old"), QStringLiteral("Old Depot"))};
    for (int i = 0; i < 20; ++i)
        repo->all.append(testing::warehouseOf(QStringLiteral("w%1").arg(i), QStringLiteral("Warehouse %1").arg(i)));
    open();
    EasyRefreshController &controller = page->refreshBloc()->controller();
    EXPECT_EQ(controller.footerPhase(), RefreshFooterPhase::idle);
    // A full first page counts as having more. After page 2 brings row 21, the footer turns from
    // idle to noMore.
    EXPECT_TRUE(page->bloc()->state().list.hasMore);
    page->bloc()->add(FetchWarehouses{2, 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return page->bloc()->state().list.rows.size() == 21; }));
    EXPECT_EQ(controller.footerPhase(), RefreshFooterPhase::noMore);

    // Set after the first load, so the search is what fails. As a first-page fetch it shows in the
    // header, not in the footer.
    repo->failList = QStringLiteral("Offline");
    page->searchField()->setDebounce(0);
    QTest::keyClicks(page->searchField()->lineEdit(), QStringLiteral("z"));
    ASSERT_TRUE(waitUntil([&] { return page->bloc()->state().status == WarehouseListStatus::failure; }));
    EXPECT_EQ(controller.headerPhase(), RefreshHeaderPhase::failed);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("warehouseListMessage")), nullptr);
}

// The page goes while its first page is out: the answer, good or bad, shows nothing.
TEST_F(WarehouseListPageTest, AnAnswerAfterThePageWentShowsNothing)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "answering");
        // The fake reads this after its gate, so the waiting call ends in a row list or an
        // exception according to the round.
        repo->failList = fails ? QStringLiteral("Service unavailable") : QString();
        *repo->gate.passed = 0;
        repo->gate.close();
        QWidget host;
        host.resize(1366, 768);
        auto *leaving = new WarehouseListPage(WarehousePageLinks{}, std::make_shared<WarehouseListBloc>(repo), &host);
        host.show();
        testing::ToastRecorder toasts(&host);
        // Deleting the page also takes it out of host's children, so host does not delete it
        // again.
        delete leaving;
        repo->gate.open();
        ASSERT_TRUE(waitUntil([&] { return *repo->gate.passed >= 1; }));
        // Gives a late toast the chance to appear before the recorder is read.
        testing::spinFor(20);
        EXPECT_EQ(*repo->gate.passed, 1);
        EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
    }
}

} // namespace
} // namespace zv
