/*
 * Works the order list page, its province sheet, the status dialogs and the shipping photo sheet
 * through clicks, keys and direct calls, against a FakeOrderRepository that records what it is
 * asked. The fixture opens the page on a navigator and waits for its first rows; tests then
 * compare the recorded queries, mostly per tab. Answers arrive through the event loop, so an
 * effect is waited for with waitUntil, and the absence of one is checked after a short spinFor.
 * Routes, the loader and the print dialog are shared by the process, and TearDown resets them. The
 * dialog tests at the end build their own host windows.
 */
#include "../../fake_order_repository.h"

#include "core/services/change_notice.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/order/data/services/order_invoice_pdf_service.h"
#include "feature/order/presentation/bloc/order_list/order_list_cubit.h"
#include "feature/order/presentation/pages/order_list_page.h"
#include "feature/order/presentation/widgets/cancel_order_dialog.h"
#include "feature/order/presentation/widgets/order_card.h"
#include "feature/order/presentation/widgets/order_status_actions.h"
#include "feature/order/presentation/widgets/shipping_image_upload_sheet.h"
#include "core/routing/seller_routes.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_loader.h"
#include "shared/widgets/image_picker.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QAbstractScrollArea>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVariantMap>

#include <algorithm>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeOrderRepository;
using testing::fakeOrderModels;

// Goes by object name, visibility and type, and does not check that the widget is a window.
// Visibility matters: a sheet that was closed but not yet deleted no longer counts, so a null
// result is what the tests take as "closed".
template <class W = QWidget> W *orderPagesTopLevel(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *typed = qobject_cast<W *>(w))
                return typed;
    return nullptr;
}

// A test body starts with the first tab loaded, three rows showing and one query recorded. Tests
// that count queries rely on this.
class OrderListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo = std::make_shared<FakeOrderRepository>();
        // Three orders on page 1 and nothing beyond keep the list short. Queries with another
        // limit, such as those of the print button, get nothing unless a test replaces this
        // answer.
        repo->onGetOrders = [](const OrderListQuery &q) {
            return q.page == 1 && q.limit == 20 ? fakeOrderModels(1, 3) : QList<SaleOrderModel>();
        };
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
        // A page under the list, so that the detail can be popped back off.
        rootPage.emplace(navigator->push(QStringLiteral("/")));
        // A blank widget with a known name takes the place of the real detail page, and its
        // arguments are kept for inspection. The lambda holds the fixture, which is why TearDown
        // clears the routes.
        SellerRoutes::shared().registerPage(QStringLiteral("/order-detail"), [this](Navigator *, const QVariant &args) -> QWidget * {
            detailArguments.append(args);
            auto *detail = new QWidget;
            detail->setObjectName(QStringLiteral("fakeOrderDetail"));
            return detail;
        });
        page = std::make_unique<OrderListPage>(navigator.get(), repo);
        page->resize(1000, 700);
        page->show();
        search = page->findChild<AppSearchTextField *>(QStringLiteral("orderListSearch"));
        // Without the delay a typed text is searched for at once; the closing-page test sets one
        // again for its own purpose.
        search->setDebounce(0);
        tabs = page->findChild<QTabBar *>(QStringLiteral("orderTabBar"));
        // A failed assertion in SetUp makes gtest skip the test body, so no test runs on a page
        // that did not load.
        ASSERT_TRUE(testing::waitUntil([this] { return rows().size() == 3; }));
    }
    void TearDown() override
    {
        // Tests install dialogs that refer to their own local variables, so the function must not
        // outlive the test.
        OrderInvoicePdfService::setPrintDialog({});
        // The page was given a bare pointer to the navigator, so it has to go first.
        page.reset();
        navigator.reset();
        rootPage.reset();
        SellerRoutes::shared().clear();
        // One dismissal may not be enough to end the loading state, hence the loop; otherwise the
        // loader would still be up in the next test.
        while (CustomLoader::instance().isLoading())
            CustomLoader::dismiss();
    }
    // Cards are reused and hidden ones stay among the page's children, so those not visible are
    // left out. The order is that of the child list and need not match the position on screen.
    QList<QWidget *> rows() const
    {
        QList<QWidget *> visible;
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("orderRow")))
            if (w->isVisible())
                visible.append(w);
        return visible;
    }
    // A limit of 20 marks the list's own queries and keeps out the print button's, which ask for
    // 50. An empty status stands for tab 0. Each match adds 1, so the result counts first loads,
    // reloads and searches alike.
    int queriesOfTab(const std::optional<QString> &status) const
    {
        int n = 0;
        for (const OrderListQuery &q : repo->orderQueries)
            n += q.limit == 20 && q.status == status;
        return n;
    }

    // Holds the navigator's pages. Being declared first, it is destroyed after the members that
    // use it.
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::shared_ptr<FakeOrderRepository> repo;
    std::unique_ptr<OrderListPage> page;
    AppSearchTextField *search = nullptr;
    QTabBar *tabs = nullptr;
    QList<QVariant> detailArguments;
    // Keeps the task that the push of the root page returned.
    std::optional<QCoro::Task<QVariant>> rootPage;
};

TEST_F(OrderListPageTest, TabsLoadWhenFirstShownAndKeepTheirOwnSearch)
{
    // Opening the page loads the first tab and leaves the others alone.
    ASSERT_EQ(repo->orderQueries.size(), 1);
    EXPECT_FALSE(repo->orderQueries[0].status.has_value());
    tabs->setCurrentIndex(3);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("posted")) == 1; }));
    QTest::keyClicks(search->lineEdit(), QStringLiteral(" ORD-7 "));
    // The typed blanks are trimmed before the search, and the query belongs to tab 3 alone: tab 0
    // still has none.
    ASSERT_TRUE(testing::waitUntil([this] { return page->tabHolder(3)->state().searchQuery() == QStringLiteral("ORD-7"); }));
    EXPECT_EQ(repo->orderQueries.last().orderNumber, QStringLiteral("ORD-7"));
    EXPECT_FALSE(page->tabHolder(0)->state().searchQuery().has_value());

    tabs->setCurrentIndex(1);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("draft")) == 1; }));
    // The single search field is refilled on each tab change, here with the empty text of tab 1.
    EXPECT_EQ(search->text(), QString());
    const qsizetype asked = repo->orderQueries.size();
    tabs->setCurrentIndex(3);
    EXPECT_EQ(search->text(), QStringLiteral("ORD-7"));
    // Gives a reload that should not happen time to show up before the count is compared.
    testing::spinFor(50);
    EXPECT_EQ(repo->orderQueries.size(), asked);
}

TEST_F(OrderListPageTest, ALongTabMakesCardsOnlyInViewAndAFurtherPageKeepsThem)
{
    // Every third order has a phone: a card shown another order shows that one's parts only.
    repo->onGetOrders = [](const OrderListQuery &q) {
        // Page 1 holds orders 1 to 20 and page 2 orders 21 to 40. Pages are always full, so the
        // list can ask for more.
        QList<SaleOrderModel> models = fakeOrderModels((q.page - 1) * 20 + 1, 20);
        for (qsizetype i = 0; i < models.size(); i += 3)
            models[i].fields.customerPhone = QStringLiteral("012 345 %1").arg(i);
        return models;
    };
    (void)page->tabHolder(0)->refreshOrders();
    // The state may be ready before the cards are, so both are waited for.
    ASSERT_TRUE(testing::waitUntil([this] { return page->tabHolder(0)->state().orders().size() == 20 && !rows().isEmpty(); }));
    // Each tab has a scroll area of the same name; the visible one belongs to the current tab.
    QAbstractScrollArea *view = nullptr;
    for (auto *area : page->findChildren<QAbstractScrollArea *>(QStringLiteral("orderTabScroll")))
        if (area->isVisible())
            view = area;
    ASSERT_NE(view, nullptr);
    EXPECT_LT(rows().size(), 20) << "only the cards in view and half a screen beyond";
    // Cards are reused in any order: the top one is the one placed highest.
    const QList<QWidget *> shown = rows();
    // A QPointer turns null if the card is deleted, so the check after loading a further page
    // cannot touch freed memory.
    QPointer<QWidget> firstCard =
        *std::min_element(shown.cbegin(), shown.cend(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    EXPECT_EQ(firstCard->property("orderId").toString(), QStringLiteral("o1"));

    // A further page: the cards made stay.
    QCoro::waitFor(page->tabHolder(0)->loadMoreOrders());
    // 20 orders from each of the two pages.
    ASSERT_EQ(page->tabHolder(0)->state().orders().size(), 40);
    EXPECT_TRUE(firstCard && firstCard->isVisible());

    // At the end, the last order's card sits inside the view and the first one is gone.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QWidget *last = nullptr;
    for (QWidget *row : rows())
        if (row->property("orderId").toString() == QStringLiteral("o40"))
            last = row;
    ASSERT_NE(last, nullptr);
    // The card's geometry is compared directly with the viewport's own rectangle: the card must be
    // fully inside it, not cut off at the bottom.
    EXPECT_TRUE(view->viewport()->rect().contains(last->geometry())) << last->geometry().y();
    // Cards scrolled away were told the orders that came in, each showing its own.
    const QList<SaleOrderEntity> orders = page->tabHolder(0)->state().orders();
    // Jumping to the middle, the top and the bottom makes the cards take on other orders, which
    // would bring out a number or phone left from the previous one.
    for (int y : {view->verticalScrollBar()->maximum() / 2, 0, view->verticalScrollBar()->maximum()}) {
        view->verticalScrollBar()->setValue(y);
        for (QWidget *row : rows()) {
            const auto order = std::find_if(orders.cbegin(), orders.cend(),
                                            [&](const SaleOrderEntity &o) { return o.id == row->property("orderId").toString(); });
            ASSERT_NE(order, orders.cend()) << y;
            EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("orderRowNumber"))->text(), order->orderNumber) << y;
            // isVisibleTo asks whether the label would show inside its card, whatever the state of
            // the windows above. Orders 1, 4 and 7 have a phone, order 2 has none, so a reused
            // card must both show and hide the label.
            EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("orderRowPhone"))->isVisibleTo(row), order->customerPhone.has_value()) << y;
        }
    }
    // This counts hidden cards too, so fewer than 40 for 40 orders means that cards are shared.
    EXPECT_LT(page->findChildren<QWidget *>(QStringLiteral("orderRow")).size(), 40) << "cards are reused, not made per order";
}

TEST_F(OrderListPageTest, AProvinceReloadsTheSeenTabsAndWaitsForTheOthers)
{
    repo->provinces = {{QStringLiteral("Kampot"), 4}, {QStringLiteral("Siem Reap"), 2}};
    // Showing tab 3 makes two loaded tabs, tab 0 being the other.
    tabs->setCurrentIndex(3);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("posted")) == 1; }));
    // Cleared so that the count below contains nothing but the reloads the filter causes.
    repo->orderQueries.clear();
    page->findChild<QToolButton *>(QStringLiteral("orderProvinceFilter"))->click();
    QAbstractButton *kampot = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == u"orderProvinceChoice" && w->property("province").toString() == u"Kampot")
                kampot = qobject_cast<QAbstractButton *>(w);
        return kampot != nullptr;
    }));
    kampot->click();
    // One query for each of the two tabs seen so far, both carrying the province.
    ASSERT_TRUE(testing::waitUntil([this] { return repo->orderQueries.size() == 2; }));
    for (const OrderListQuery &q : repo->orderQueries)
        EXPECT_EQ(q.shippingProvince, QStringLiteral("Kampot"));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("orderProvinceChip"))->isVisible());
    // A tab opened after the choice takes the province along in its first query instead of being
    // reloaded for it.
    tabs->setCurrentIndex(5);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("completed")) == 1; }));
    EXPECT_EQ(repo->orderQueries.last().shippingProvince, QStringLiteral("Kampot"));

    repo->orderQueries.clear();
    page->findChild<QToolButton *>(QStringLiteral("orderProvinceChipRemove"))->click();
    // Tabs 0, 3 and 5 have been seen by now, so removing the chip causes three queries.
    ASSERT_TRUE(testing::waitUntil([this] { return repo->orderQueries.size() == 3; }));
    for (const OrderListQuery &q : repo->orderQueries)
        EXPECT_FALSE(q.shippingProvince.has_value());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("orderProvinceChip"))->isVisible());
}

TEST_F(OrderListPageTest, EachTabAsksOnceWithItsStatusAndAClosedPageAsksNoMore)
{
    ASSERT_EQ(repo->orderQueries.size(), 1);
    EXPECT_FALSE(repo->orderQueries[0].status.has_value());
    tabs->setCurrentIndex(4);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("partially_shipped")) == 1; }));
    // Leaving tab 4 and returning must not load it again: the total stays at 2, one for tab 0 and
    // one for tab 4.
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(4);
    testing::spinFor(30);
    EXPECT_EQ(queriesOfTab(QStringLiteral("partially_shipped")), 1);
    EXPECT_EQ(repo->orderQueries.size(), 2);

    // A search typed on tab 1 stays with tab 1; the field shows each tab's own text.
    tabs->setCurrentIndex(1);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("draft")) == 1; }));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ab"));
    ASSERT_TRUE(testing::waitUntil([this] { return page->tabHolder(1)->state().searchQuery() == QStringLiteral("ab"); }));
    tabs->setCurrentIndex(2);
    EXPECT_EQ(search->text(), QString());
    // Moves the cursor to the front first, so that finding it at 2 afterwards shows it was put
    // behind the restored "ab".
    search->lineEdit()->setCursorPosition(0);
    tabs->setCurrentIndex(1);
    EXPECT_EQ(search->text(), QStringLiteral("ab"));
    EXPECT_EQ(search->lineEdit()->cursorPosition(), 2);

    // Typed just before the page closes: neither that search nor any tab asks afterwards.
    search->setDebounce(200);
    QTest::keyClicks(search->lineEdit(), QStringLiteral("c"));
    const qsizetype asked = repo->orderQueries.size();
    page.reset();
    // Longer than the 200 ms delay set above, so a search still waiting on its timer would have
    // gone out by now.
    testing::spinFor(300);
    EXPECT_EQ(repo->orderQueries.size(), asked);
}

TEST_F(OrderListPageTest, TheProvinceSheetShowsItsOneRequestsOutcome)
{
    // Presses the filter button and waits for the sheet. It uses EXPECT because ASSERT cannot be
    // used in a function that returns a value; a null result makes the later calls on the sheet
    // unusable.
    auto openSheet = [this]() -> QWidget * {
        page->findChild<QToolButton *>(QStringLiteral("orderProvinceFilter"))->click();
        QWidget *sheet = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (sheet = orderPagesTopLevel(QStringLiteral("orderProvinceSheet"))); }));
        return sheet;
    };
    auto statusOf = [](QWidget *sheet) { return sheet->findChild<QLabel *>(QStringLiteral("orderProvinceStatus")); };
    // Finds a row by its province property. The empty province is the row for all provinces.
    auto choice = [](QWidget *sheet, const QString &province) -> QAbstractButton * {
        for (auto *b : sheet->findChildren<QAbstractButton *>(QStringLiteral("orderProvinceChoice")))
            if (b->property("province").toString() == province)
                return b;
        return nullptr;
    };

    // A failure: its message in the error colour; "all provinces" still answers.
    repo->failProvinces = QStringLiteral("Provinces are resting");
    QWidget *sheet = openSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return statusOf(sheet)->isVisible(); }));
    EXPECT_EQ(statusOf(sheet)->text(), QStringLiteral("Provinces are resting"));
    EXPECT_EQ(statusOf(sheet)->palette().color(QPalette::WindowText), AppTheme::current().scheme().error);
    // The sheet may take up to 70 percent of the window's height; the extra 1 makes up for the
    // fraction that int() cuts off.
    EXPECT_LE(sheet->height(), int(page->window()->height() * 0.7) + 1);
    ASSERT_NE(choice(sheet, QString()), nullptr);
    EXPECT_TRUE(choice(sheet, QString())->isChecked());
    const qsizetype before = repo->orderQueries.size();
    choice(sheet, QString())->click();
    ASSERT_TRUE(testing::waitUntil([] { return orderPagesTopLevel(QStringLiteral("orderProvinceSheet")) == nullptr; }));
    // Choosing what is already in force closes the sheet and must not reload; the wait gives a
    // stray query time to arrive.
    testing::spinFor(20);
    EXPECT_EQ(repo->orderQueries.size(), before) << "all provinces was already in force";

    // An empty answer says so; reopening asks again; dismissing changes nothing.
    repo->failProvinces.reset();
    sheet = openSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return statusOf(sheet)->isVisible(); }));
    EXPECT_EQ(statusOf(sheet)->text(), t("order.filter.no_provinces"));
    // One request for each of the two openings, so the earlier failure was not kept as an answer.
    EXPECT_EQ(repo->provinceCalls, 2);
    static_cast<QDialog *>(sheet)->reject();
    ASSERT_TRUE(testing::waitUntil([] { return orderPagesTopLevel(QStringLiteral("orderProvinceSheet")) == nullptr; }));

    // Rows in the service's order with their counts; the current filter is the one checked.
    repo->provinces = {{QStringLiteral("Kandal"), 0}, {QStringLiteral("Phnom Penh"), 12}};
    sheet = openSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return choice(sheet, QStringLiteral("Kandal")) != nullptr; }));
    QStringList counts;
    for (auto *label : sheet->findChildren<QLabel *>(QStringLiteral("orderProvinceCount")))
        counts.append(label->text());
    // A province without orders is still listed, with a 0, and the repository's order is kept.
    EXPECT_EQ(counts, (QStringList{QStringLiteral("0"), QStringLiteral("12")}));
    choice(sheet, QStringLiteral("Phnom Penh"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return repo->orderQueries.last().shippingProvince == u"Phnom Penh"; }));
    // Opened a third time to see that the sheet marks the province chosen a moment ago and not the
    // row for all provinces.
    sheet = openSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return choice(sheet, QStringLiteral("Phnom Penh")) != nullptr; }));
    EXPECT_TRUE(choice(sheet, QStringLiteral("Phnom Penh"))->isChecked());
    static_cast<QDialog *>(sheet)->reject();
    ASSERT_TRUE(testing::waitUntil([] { return orderPagesTopLevel(QStringLiteral("orderProvinceSheet")) == nullptr; }));
    // Dismissing the sheet leaves the filter as it was.
    EXPECT_EQ(page->tabHolder(0)->state().selectedProvince(), QStringLiteral("Phnom Penh"));
}

TEST_F(OrderListPageTest, ProvinceSheetScreenshots)
{
    // Writes pictures for people to look at and checks little itself, so it runs only when a
    // target directory is given.
    if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
        GTEST_SKIP() << "screenshots are off";
    Translator::instance().load();
    // The page again, with its texts.
    page = std::make_unique<OrderListPage>(navigator.get(), repo);
    page->show();
    const QList<ShippingProvinceCount> provinces{{QStringLiteral("Phnom Penh"), 24}, {QStringLiteral("Kandal"), 9},
                                                 {QStringLiteral("Siem Reap"), 7}, {QStringLiteral("Battambang"), 5},
                                                 {QStringLiteral("កំពត"), 3}, {QStringLiteral("Takeo"), 2},
                                                 {QStringLiteral("Kampong Cham"), 1}};
    // Four sizes with four states each give sixteen pictures, named like
    // order_province_sheet_loading_1366x768.
    for (const QSize size : {QSize(1366, 768), QSize(949, 700), QSize(800, 900), QSize(480, 860)}) {
        page->resize(size);
        testing::spinFor(100);
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        // With hold set the repository keeps its answer back, which freezes the sheet in its
        // loading state; the other states differ in the failure text and the rows.
        const struct {
            const char *name;
            bool hold;
            std::optional<QString> failure;
            QList<ShippingProvinceCount> rows;
        } states[] = {
            {"loading", true, std::nullopt, provinces},
            {"failed", false, QStringLiteral("The service could not be reached."), {}},
            {"empty", false, std::nullopt, {}},
            {"list", false, std::nullopt, provinces},
        };
        for (const auto &state : states) {
            repo->holdAnswers = state.hold;
            repo->failProvinces = state.failure;
            repo->provinces = state.rows;
            page->findChild<QToolButton *>(QStringLiteral("orderProvinceFilter"))->click();
            QWidget *sheet = nullptr;
            ASSERT_TRUE(testing::waitUntil([&] { return (sheet = orderPagesTopLevel(QStringLiteral("orderProvinceSheet"))); }));
            // Time for the answer to arrive and the sheet to settle before the picture is taken.
            testing::spinFor(250);
            testing::saveScreenshotWithPopup(page.get(), sheet,
                                             QStringLiteral("order_province_sheet_") + QLatin1String(state.name) + tag);
            // Lets a held request finish before its sheet is closed, so the next state starts with
            // nothing pending.
            repo->release();
            static_cast<QDialog *>(sheet)->reject();
            ASSERT_TRUE(testing::waitUntil([] { return orderPagesTopLevel(QStringLiteral("orderProvinceSheet")) == nullptr; }));
            repo->holdAnswers = false;
        }
    }
}

TEST_F(OrderListPageTest, ARowTapPushesTheDetailRouteWithTheOrderId)
{
    QTest::mouseClick(rows().first(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(testing::waitUntil([this] { return !detailArguments.isEmpty(); }));
    // The route's arguments travel as a map, and the detail page depends on the key orderId.
    EXPECT_EQ(detailArguments.first().toMap().value(QStringLiteral("orderId")).toString(), QStringLiteral("o1"));
    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("fakeOrderDetail"));
    // Taken while the detail is open, so a reload caused by coming back would raise it.
    const qsizetype asked = repo->orderQueries.size();
    navigator->pop();
    testing::spinFor(50);
    EXPECT_EQ(repo->orderQueries.size(), asked) << "coming back from a detail that changed nothing reads nothing";
}

// An order changed from its detail or its card leaves or moves in every tab that has loaded,
// also when the service refuses the change because the order had moved on meanwhile.
TEST_F(OrderListPageTest, AChangedOrderIsReloadedInEveryTabThatHoldsIt)
{
    // Visiting the approved tab makes it one of the loaded tabs, next to tab 0; the draft tab is
    // left unseen as the counterexample.
    tabs->setCurrentIndex(2);
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("approved")) == 1; }));
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(testing::waitUntil([this] { return rows().size() == 3; }));

    QTest::mouseClick(rows().first(), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(testing::waitUntil([this] { return !detailArguments.isEmpty(); }));
    // The detail's repository announces the status it moved.
    announceChange(RecordKind::order, QStringLiteral("o1"), ChangeType::updated, {QStringLiteral("status")});
    navigator->pop();
    // Both loaded tabs go from one query to two, whether or not they are the one in front.
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("approved")) == 2; }));
    EXPECT_EQ(queriesOfTab(std::nullopt), 2);
    EXPECT_EQ(queriesOfTab(QStringLiteral("draft")), 0) << "a tab never shown stays unasked";

    // The reload may have given the cards other orders, so the card is looked up afresh and not
    // carried over from above.
    ASSERT_TRUE(testing::waitUntil([this] { return rows().size() == 3; }));
    auto *card = qobject_cast<OrderCard *>(rows().first());
    ASSERT_NE(card, nullptr);
    // The refused change makes chooseTarget answer false, yet both tabs reload and reach three
    // queries, because the order on screen is evidently out of date.
    repo->failStatus = 422;
    EXPECT_FALSE(testing::await(card->chooseTarget(SaleOrderStatus::approved)));
    ASSERT_TRUE(testing::waitUntil([this] { return queriesOfTab(QStringLiteral("approved")) == 3; }));
    EXPECT_EQ(queriesOfTab(std::nullopt), 3);
}

// The second half of a double click lands on the card that replaced the first one after a
// reload: it opens nothing.
TEST_F(OrderListPageTest, AClickThatBeganOnAnotherCardOpensNothing)
{
    QWidget *row = rows().first();
    const QPointF at(10, 10);
    // Sends the second press and its release without the first click, as a card sees it when that
    // click went to the card before it.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, row->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, at, row->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(row, &release);
    testing::spinFor(50);
    EXPECT_TRUE(detailArguments.isEmpty());
    // A full click on the same card does open the detail, so the silence before was not due to a
    // dead card or a badly placed point.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(testing::waitUntil([this] { return !detailArguments.isEmpty(); }));
}

TEST_F(OrderListPageTest, PrintAllMarksOnlyWhatWasPrinted)
{
    // Shared with the repository's answer, so that raising it later changes what the next query
    // returns.
    auto unprinted = std::make_shared<int>(0);
    repo->onGetOrders = [unprinted](const OrderListQuery &q) {
        // The print button collects its orders with a limit of 50, which sets it apart from the
        // tabs. The empty second page ends the collection.
        if (q.limit == 50)
            return q.page == 1 ? fakeOrderModels(1, *unprinted, true) : QList<SaleOrderModel>();
        return q.page == 1 ? fakeOrderModels(1, 3) : QList<SaleOrderModel>();
    };
    bool printAnswer = false;
    int dialogs = 0;
    // Counts the openings and answers as the test wishes. It refers to local variables, and
    // TearDown takes it out again.
    OrderInvoicePdfService::setPrintDialog([&](QString, QList<SaleOrderEntity>, QWidget *) -> QCoro::Task<bool> {
        ++dialogs;
        co_return printAnswer;
    });
    auto *print = page->findChild<QToolButton *>(QStringLiteral("orderPrintUnprinted"));

    // First run: nothing is unprinted, so a message appears and no dialog opens.
    print->click();
    ASSERT_TRUE(testing::waitUntil([&] { return print->isVisible(); }));
    EXPECT_TRUE(testing::waitUntil([&] { return testing::toastTexts(page.get()).contains(t("order.print.no_unprinted")); }));
    EXPECT_EQ(dialogs, 0);

    *unprinted = 3;
    print->click();
    // The visible button is taken as the sign that the run is over. The dialog answered false, so
    // no order may be marked as printed.
    ASSERT_TRUE(testing::waitUntil([&] { return dialogs == 1 && print->isVisible(); }));
    EXPECT_TRUE(repo->markedChunks.isEmpty());

    printAnswer = true;
    // Remembered so that the queries of the two earlier runs stay out of the count below.
    const qsizetype before = repo->orderQueries.size();
    print->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->markedChunks.size() == 1; }));
    EXPECT_EQ(repo->markedChunks.first(), (QStringList{QStringLiteral("o1"), QStringLiteral("o2"), QStringLiteral("o3")}));
    EXPECT_TRUE(testing::waitUntil([&] { return testing::toastTexts(page.get()).contains(t("order.print.batch_printed", {{"0", 3}})); }));
    // The one tab loaded so far reloads.
    ASSERT_TRUE(testing::waitUntil([&] {
        // Counts the tab loads since then and leaves out the print queries with their limit of 50.
        int tabLoads = 0;
        for (qsizetype i = before; i < repo->orderQueries.size(); ++i)
            tabLoads += repo->orderQueries[i].limit == 20;
        return tabLoads == 1;
    }));
    EXPECT_FALSE(CustomLoader::instance().isLoading());
}

// More columns come with more width, up to four: 1300 and 2000 both give 4. The tile height
// follows from the number of columns and not from the width.
TEST(OrderListLayoutTest, GridColumnsAndTileHeights)
{
    const struct {
        int width;
        int columns;
        int height;
    } cases[] = {{500, 2, 200}, {1000, 3, 200}, {1300, 4, 188}, {2000, 4, 188}};
    for (const auto &c : cases) {
        EXPECT_EQ(OrderListPage::gridColumnsFor(c.width), c.columns) << c.width;
        EXPECT_EQ(OrderListPage::gridTileHeight(c.columns), c.height) << c.width;
    }
}

// Runs `task`, then presses the button named `button` of the dialog named `dialog` once it shows.
template <class T> T orderPagesPress(Job<T> task, const QString &dialog, const QString &button)
{
    QDialog *shown = nullptr;
    EXPECT_TRUE(testing::waitUntil([&] { return (shown = orderPagesTopLevel<QDialog>(dialog)) != nullptr; }));
    if (shown) {
        if (button.isEmpty())
            shown->reject();
        else
            shown->findChild<QPushButton *>(button)->click();
    }
    return testing::await(std::move(task));
}

TEST(OrderActionDialogsTest, CompletionIsConfirmedOnlyByItsOwnButton)
{
    QWidget host;
    host.show();
    EXPECT_TRUE(orderPagesPress(OrderStatusActions::confirmComplete(&host), QStringLiteral("orderCompleteConfirm"),
                                QStringLiteral("orderCompleteConfirmButton")));
    EXPECT_FALSE(orderPagesPress(OrderStatusActions::confirmComplete(&host), QStringLiteral("orderCompleteConfirm"),
                                 QStringLiteral("orderCompleteCancel")));
    // Closing the dialog without a choice must count as a no, the same as its cancel button.
    EXPECT_FALSE(orderPagesPress(OrderStatusActions::confirmComplete(&host), QStringLiteral("orderCompleteConfirm"), QString()));
    EXPECT_EQ(orderPagesPress(CancelOrderDialog::ask(&host), QStringLiteral("cancelOrderDialog"), QStringLiteral("cancelOrderDismiss")),
              std::nullopt);
}

// A parcel photo on disk, as the picker hands it over.
QString orderPagesPhoto(const QTemporaryDir &dir, const QString &name = QStringLiteral("parcel.jpg"))
{
    // Wider than the 1600 pixels an upload may have, so the sheet has to shrink it. The save is
    // checked because the later tests need a real picture file.
    QImage photo(2400, 1800, QImage::Format_RGB32);
    photo.fill(QColor(0x8D, 0x6E, 0x63));
    const QString path = dir.filePath(name);
    EXPECT_TRUE(photo.save(path, "JPG"));
    return path;
}

TEST(OrderActionDialogsTest, ShippingImageUploadsOncePerPressAndSurvivesAFailure)
{
    const QTemporaryDir photos;
    const QString parcel = orderPagesPhoto(photos);
    QWidget host;
    host.resize(600, 800);
    host.show();
    auto repo = std::make_shared<FakeOrderRepository>();
    // The sheet deletes itself after closing; the QPointer makes that visible and keeps the test
    // from using it afterwards.
    QPointer<ShippingImageUploadSheet> sheet = new ShippingImageUploadSheet(&host, repo, nullptr);
    std::optional<QStringList> closedWith;
    QObject::connect(sheet, &ShippingImageUploadSheet::closedWith, [&closedWith](const QStringList &keys) { closedWith = keys; });
    sheet->open();
    // Without a photo, confirming returns without sending anything and leaves the sheet open.
    testing::await(sheet->confirm()); // nothing picked
    EXPECT_TRUE(repo->uploads.isEmpty());
    // Waiting for a photo, Upload and ship says so.
    auto *confirmButton = sheet->findChild<QPushButton *>(QStringLiteral("shippingImageConfirm"));
    EXPECT_FALSE(confirmButton->isEnabled());
    EXPECT_EQ(confirmButton->toolTip(), t("order.shipping_image.confirm_waits"));

    sheet->setPickedImage(parcel);
    EXPECT_TRUE(confirmButton->isEnabled());
    EXPECT_TRUE(confirmButton->toolTip().isEmpty());
    bool fail = true;
    // The flag is read at each call, so the same answer refuses the first upload and accepts the
    // retry.
    repo->onUpload = [&fail](const QString &) -> QString {
        if (fail)
            throw ServerException(ExceptionInfo{QStringLiteral("upload refused")});
        return QStringLiteral("orders/k1");
    };
    // Holding the answers keeps the first confirm under way while the second is made.
    repo->holdAnswers = true;
    auto first = sheet->confirm();
    auto second = sheet->confirm();
    // The second confirm ends while the first is still held, which shows that it was turned away
    // and did not queue up.
    testing::await(std::move(second));
    EXPECT_TRUE(sheet->isBusy());
    // The photo is prepared off the interface thread before it goes up.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->uploads.size() == 1; }));
    repo->release();
    testing::await(std::move(first));
    ASSERT_EQ(repo->uploads.size(), 1);
    // The photo goes up prepared: at most 1600 wide, a JPEG named as the picked file.
    EXPECT_EQ(QFileInfo(repo->uploads.first()).fileName(), u"parcel.jpg");
    // The path differs from the picked one, so a prepared copy was sent and the user's file was
    // left alone.
    EXPECT_NE(repo->uploads.first(), parcel);
    // After the failure the sheet is still open, no longer busy and still holds the photo, so the
    // user can try again without picking anew. It shows a message and reports no result.
    ASSERT_TRUE(sheet && sheet->isVisible());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_EQ(sheet->pickedImage(), parcel);
    EXPECT_FALSE(testing::toastTexts(sheet).isEmpty());
    EXPECT_FALSE(closedWith.has_value());

    fail = false;
    auto retry = sheet->confirm();
    // The repository still holds its answers, so the retry has to be released as well.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->uploads.size() == 2; }));
    repo->release();
    testing::await(std::move(retry));
    EXPECT_EQ(closedWith, QStringList{QStringLiteral("orders/k1")});
    // The deletion comes later through the event loop, so it is waited for and not expected at
    // once.
    EXPECT_TRUE(testing::waitUntil([&] { return sheet.isNull(); }));
}

// Answers every pick with one file and keeps what it was asked.
class OrderSheetPicker final : public ImagePicker {
public:
    void pickFromGallery(QWidget *, Done done) override { done(QStringLiteral("/tmp/parcel.png")); }
    // Answers before returning, so the sheet must cope with a picker that calls back at once. The
    // file need not exist because the test does not go on to upload it.
    void pickImage(QWidget *, PickSource source, int quality, Done done) override
    {
        asked.append({source, quality});
        done(QStringLiteral("/tmp/parcel.png"));
    }
    QList<std::pair<PickSource, int>> asked;
};

TEST(OrderActionDialogsTest, ThePhotoIsPickedAfterItsSourceIsChosen)
{
    QWidget host;
    host.resize(1366, 800);
    host.show();
    auto picker = std::make_shared<OrderSheetPicker>();
    QPointer<ShippingImageUploadSheet> sheet =
        new ShippingImageUploadSheet(&host, std::make_shared<FakeOrderRepository>(), picker);
    sheet->open();
    sheet->findChild<QPushButton *>(QStringLiteral("shippingImagePick"))->click();
    QWidget *tile = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // The loop runs on after a match, so the last visible tile is the one pressed; the
        // expectation below requires it to be the gallery.
        for (QWidget *w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("sourcePickerTile") && w->isVisible())
                tile = w;
        return tile != nullptr;
    }));
    EXPECT_TRUE(picker->asked.isEmpty()) << "nothing is picked before the source";
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->pickedImage() == QStringLiteral("/tmp/parcel.png"); }));
    ASSERT_EQ(picker->asked.size(), 1);
    // The sheet asks for a picture quality of 80.
    EXPECT_EQ(picker->asked.first(), std::pair(PickSource::gallery, 80));
    sheet->close();
}

// The two ways out must stay distinct for the caller: skipping gives a list that is present but
// empty, dismissing gives no list at all.
TEST(OrderActionDialogsTest, SkipGivesAnEmptyListAndDismissingNothing)
{
    QWidget host;
    host.resize(600, 800);
    host.show();
    auto repo = std::make_shared<FakeOrderRepository>();
    auto skipped = ShippingImageUploadSheet::showSheet(&host, repo, nullptr);
    QDialog *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = orderPagesTopLevel<QDialog>(QStringLiteral("shippingImageSheet"))) != nullptr; }));
    sheet->findChild<QPushButton *>(QStringLiteral("shippingImageSkip"))->click();
    EXPECT_EQ(testing::await(std::move(skipped)), QStringList());
    EXPECT_EQ(orderPagesPress(ShippingImageUploadSheet::showSheet(&host, repo, nullptr), QStringLiteral("shippingImageSheet"), QString()),
              std::nullopt);
}

// A file that is no picture is refused with a message before anything is sent.
TEST(OrderActionDialogsTest, AFileThatIsNoPictureIsRefusedBeforeTheUpload)
{
    QWidget host;
    host.resize(600, 800);
    host.show();
    const QTemporaryDir photos;
    // The name ends in .jpg while the content is plain text, so the refusal has to come from
    // reading the file and not from its extension.
    QFile notes(photos.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("a delivery note, not a photo");
    notes.close();
    auto repo = std::make_shared<FakeOrderRepository>();
    QPointer<ShippingImageUploadSheet> sheet = new ShippingImageUploadSheet(&host, repo, nullptr);
    sheet->open();
    sheet->setPickedImage(notes.fileName());
    // Confirm ends normally here: the refusal reaches the user as a message naming the file, and
    // the sheet is free for another choice.
    testing::await(sheet->confirm());
    EXPECT_TRUE(repo->uploads.isEmpty());
    EXPECT_FALSE(sheet->isBusy());
    EXPECT_TRUE(testing::toastTexts(sheet).contains(t("media.not_a_picture", {{"name", QStringLiteral("notes.jpg")}})))
        << testing::toastTexts(sheet).join(u'|').toStdString();
    sheet->close();
}

TEST(OrderActionDialogsTest, ASheetClosedDuringTheUploadStaysClosedAndQuiet)
{
    QWidget host;
    host.resize(600, 800);
    host.show();
    const QTemporaryDir photos;
    auto repo = std::make_shared<FakeOrderRepository>();
    // The upload is made to fail so that there would be a message to show if the sheet still
    // reacted.
    repo->onUpload = [](const QString &) -> QString { throw ServerException(ExceptionInfo{QStringLiteral("late failure")}); };
    QPointer<ShippingImageUploadSheet> sheet = new ShippingImageUploadSheet(&host, repo, nullptr);
    bool closedWith = false;
    QObject::connect(sheet, &ShippingImageUploadSheet::closedWith, [&closedWith] { closedWith = true; });
    sheet->open();
    sheet->setPickedImage(orderPagesPhoto(photos));
    repo->holdAnswers = true;
    auto upload = sheet->confirm();
    // Closes the sheet while the upload is pending; its task is still awaited below so that it
    // ends within the test.
    sheet->reject();
    // Taken after closing and before the answer is released, so a message added by the late
    // failure would show as a difference.
    const QStringList toastsBefore = testing::toastTexts(&host);
    repo->release();
    testing::await(std::move(upload));
    EXPECT_FALSE(closedWith);
    EXPECT_EQ(testing::toastTexts(&host), toastsBefore);
}

} // namespace
} // namespace zv
