/*
 * Runs the whole product panel against a fake service and checks how category tabs, search, paging
 * and cart counts follow the loaded products. The fixture's handlers answer from its own members
 * at the moment of a request, so a test shapes the data and delays first, then calls open(), which
 * builds the panel and loads the first page. From there the tests click, type or scroll as a user
 * would, wait for the panel to settle and count the requests that reached the service. Those
 * counts matter as much as what is shown, since many of the rules are about not asking twice.
 */
#include "feature/pos/presentation/widgets/product_panel.h"

#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"
#include "shared/widgets/easy_refresher.h"
#include "feature/pos/presentation/pos_page_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::pageOf;
using testing::productJson;
using testing::waitUntil;

// The handlers capture the fixture and read its members when called, so changing firstPage between
// two loads changes what the second load gets.
class ProductPanelTest : public testing::PosPanelFixture {
protected:
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        // The checks run in order of weight: a category wins over a search text, and a search text
        // over the page number. Category c1 answers with the single product "in-c1", which tells a
        // category list apart from the All list.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products"), [this](const FakeRequest &r) {
            const QString category = r.queryValue(QStringLiteral("category_id"));
            const int page = r.queryValue(QStringLiteral("page")).toInt();
            if (!category.isEmpty())
                return pageOf({productJson(QStringLiteral("in-") + category, QStringLiteral("Only ") + category, 1.0, 9, category)});
            if (!r.queryValue(QStringLiteral("q")).isEmpty())
                return pageOf({productJson(QStringLiteral("found"), QStringLiteral("Found"), 1.0, 9, QStringLiteral("c1"))});
            // A missing page parameter converts to 0 and so counts as the first page. The flag
            // passed to pageOf is true just when the test filled secondPage.
            if (page <= 1)
                return pageOf(firstPage, !secondPage.isEmpty());
            FakeResponse more = pageOf(secondPage);
            more.delayMs = secondPageDelayMs;
            return more;
        });
        service.onHandler(QStringLiteral("GET"), QStringLiteral("categories/*"), [this](const FakeRequest &r) {
            // The last path segment is the id, so "categories/c1" gives "c1".
            const QString id = r.path.section(u'/', -1);
            // An id without an entry in names fails with a 500. By default that is each category
            // but c1, which is how the tests get tabs whose name could not be loaded.
            if (!names.contains(id))
                return FakeResponse::failure(500, QStringLiteral("boom"));
            FakeResponse answer = FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), id}, {QStringLiteral("name"), names.value(id)}});
            answer.delayMs = nameDelayMs;
            return answer;
        });
    }
    // The factory is static and may hold references to a finished test's locals, so it is cleared
    // before the base fixture takes the rest down.
    void TearDown() override
    {
        ProductGrid::setStockInFormFactory({});
        PosPanelFixture::TearDown();
    }

    // Set the pages, names and delays before calling this, as the first load runs inside it. The
    // window is shown before loading so that the grid is laid out at a real size, and it owns the
    // panel, so the pointer needs no delete.
    void open()
    {
        panel = new ProductPanel(scope(), [this](const PosProductEntity &p) { taps.append(p.id); }, window.get(),
                                 services());
        panel->resize(window->size());
        window->show();
        testing::await(products->loadProducts());
    }
    // An empty category counts the requests sent without one, which takes in the All list, its
    // further pages and searches alike.
    int productRequests(const QString &category) const
    {
        int count = 0;
        for (const FakeRequest &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/products")))
            count += r.queryValue(QStringLiteral("category_id")) == category ? 1 : 0;
        return count;
    }
    // Index 0 is the All tab and categories start at 1. The result is null when no such tab
    // exists.
    QPushButton *tab(int index) const
    {
        return panel->findChild<QPushButton *>(QStringLiteral("posCategoryTab_%1").arg(index));
    }

    // c1 comes twice with c2 between, so the tabs c1, c2 prove that repeats are dropped and the
    // order of first appearance is kept.
    QJsonArray firstPage{productJson(QStringLiteral("a"), QStringLiteral("Tea"), 1.0, 9, QStringLiteral("c1")),
                         productJson(QStringLiteral("b"), QStringLiteral("Chips"), 1.0, 9, QStringLiteral("c2")),
                         productJson(QStringLiteral("c"), QStringLiteral("Coffee"), 1.0, 9, QStringLiteral("c1"))};
    QJsonArray secondPage;
    QHash<QString, QString> names{{QStringLiteral("c1"), QStringLiteral("Drinks · ភេសជ្ជៈ")}};
    int nameDelayMs = 0;
    int secondPageDelayMs = 0;
    ProductPanel *panel = nullptr;
    QStringList taps;
};

TEST_F(ProductPanelTest, ProductsWithoutCategoriesShowTheAllListWithoutTabs)
{
    // The product is built without a category, so there is nothing to make a tab from.
    firstPage = {productJson(QStringLiteral("a"), QStringLiteral("Tea"), 1.0, 9)};
    open();
    EXPECT_FALSE(panel->hasTabs());
    EXPECT_FALSE(panel->tabBarShown());
    ASSERT_TRUE(waitUntil([this] { return panel->visibleGrid() && panel->visibleGrid()->products().size() == 1; }));
}

TEST_F(ProductPanelTest, TabsAreNamedOnceEachAndAFailedNameShowsTheId)
{
    open();
    ASSERT_TRUE(panel->hasTabs());
    EXPECT_EQ(panel->categoryIds(), (QStringList{QStringLiteral("c1"), QStringLiteral("c2")}));
    // Both answers are waited for, since names arrive one by one. c2's request fails, so its tab
    // keeps the id; c1's tab changes once its name is in.
    ASSERT_TRUE(waitUntil([this] { return service.countOf(QStringLiteral("GET"), QStringLiteral("categories/c2")) == 1
                                          && tab(1) && tab(1)->text().contains(QStringLiteral("Drinks")); }));
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("categories/c1")), 1);
    EXPECT_EQ(tab(2)->text(), QStringLiteral("c2"));
    EXPECT_TRUE(tab(0)->text().contains(t("pos.products.all")));
}

TEST_F(ProductPanelTest, EachCategoryNameIsAskedForOnceHoweverManyPagesLoad)
{
    // Keeps the name requests unanswered for 300 ms, long enough for the refresh below to run
    // while they are still open.
    nameDelayMs = 300;
    open();
    ASSERT_TRUE(waitUntil([this] { return service.countOf(QStringLiteral("GET"), QStringLiteral("categories/c1")) == 1; }));
    // Pages loaded while the names are on their way, and after, ask only for a new category.
    firstPage.append(productJson(QStringLiteral("d"), QStringLiteral("Soap"), 1.0, 9, QStringLiteral("c3")));
    testing::await(products->refreshProducts());
    ASSERT_TRUE(waitUntil([this] { return panel->categoryNames().value(QStringLiteral("c1")).contains(QStringLiteral("Drinks")); }));
    // By now c1 has its name and the others may have failed. This reload shows that neither a
    // known name nor a failed one is asked for again.
    testing::await(products->refreshProducts());
    // Longer than the 300 ms name delay, so a repeated request set off by the last refresh would
    // have been sent and counted.
    testing::spinFor(400);
    for (const QString &id : {QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")})
        EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("categories/") + id), 1) << id.toStdString();
    EXPECT_EQ(tab(1)->text(), QStringLiteral("Drinks · ភេសជ្ជៈ"));
    EXPECT_EQ(tab(3)->text(), QStringLiteral("c3"));
}

TEST_F(ProductPanelTest, ACategoryListIsMadeAndLoadedOnItsFirstSelectionOnly)
{
    open();
    // Index 0 is the All tab, which uses the screen's own list, and 5 is past the last of the two
    // categories. Both calls must leave the number of lists at one.
    panel->ensureCategoryTabLoaded(0);
    panel->ensureCategoryTabLoaded(5);
    EXPECT_EQ(lists.size(), 1); // the screen's own
    QTest::mouseClick(tab(1), Qt::LeftButton);
    ASSERT_TRUE(panel->categoryList(QStringLiteral("c1")));
    ASSERT_TRUE(waitUntil([this] { return panel->visibleGrid() && panel->visibleGrid()->cardFor(QStringLiteral("in-c1")); }));
    // Leaves the tab, comes back and then clicks it while it is already chosen. None of these may
    // load c1 again or make a second list for it.
    QTest::mouseClick(tab(0), Qt::LeftButton);
    QTest::mouseClick(tab(1), Qt::LeftButton);
    QTest::mouseClick(tab(1), Qt::LeftButton);
    testing::spinFor(50);
    EXPECT_EQ(productRequests(QStringLiteral("c1")), 1);
    EXPECT_EQ(lists.size(), 2);
}

TEST_F(ProductPanelTest, ASearchHidesTheTabsAndShowsItsResults)
{
    open();
    ASSERT_TRUE(panel->tabBarShown());
    EXPECT_EQ(panel->findChild<ProductGrid *>(QStringLiteral("posSearchGrid")), nullptr) << "made with the first search";
    QTest::keyClicks(panel->searchField(), QStringLiteral("fo"));
    // Typing starts the search at once but its answer comes later, so both the search mode and the
    // loaded state are awaited.
    ASSERT_TRUE(waitUntil([this] { return panel->isSearching() && products->state().status == PosProductStatus::loaded; }));
    EXPECT_FALSE(panel->tabBarShown());
    ASSERT_NE(panel->visibleGrid(), nullptr);
    EXPECT_EQ(panel->visibleGrid()->objectName(), QStringLiteral("posSearchGrid"));
    EXPECT_EQ(panel->visibleGrid()->products(), products->state().filteredProducts);
    // Kept to check further down that a second search reuses this grid rather than building
    // another.
    ProductGrid *results = panel->visibleGrid();
    // Every keystroke searches.
    EXPECT_GE(service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/products")).size(), 3);

    QTest::mouseClick(panel->findChild<QWidget *>(QStringLiteral("posSearchClear")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return !panel->isSearching() && panel->tabBarShown(); }));
    EXPECT_TRUE(panel->searchField()->text().isEmpty());
    QTest::keyClicks(panel->searchField(), QStringLiteral("f"));
    ASSERT_TRUE(waitUntil([this] { return panel->isSearching() && products->state().status == PosProductStatus::loaded; }));
    EXPECT_EQ(panel->visibleGrid(), results) << "the next search shows in the same grid";
}

TEST_F(ProductPanelTest, ANewCategoryFromAFurtherPageReturnsToAll)
{
    secondPage = {productJson(QStringLiteral("z"), QStringLiteral("Shirt"), 5.0, 3, QStringLiteral("c3"))};
    secondPageDelayMs = 400; // the tab is chosen before the further page arrives
    open();
    // Tab 2 is c2. It has to be chosen before the delayed page brings in c3, as the test is about
    // what happens to a choice already made.
    QTest::mouseClick(tab(2), Qt::LeftButton);
    EXPECT_EQ(panel->currentTab(), 2);
    // The short All list may already be asking for more by itself.
    testing::await(products->loadMoreProducts());
    // The third category is c3 from the second page. The tabs change with it, and the choice goes
    // back to index 0 instead of staying on 2.
    ASSERT_TRUE(waitUntil([this] { return products->state().categories.size() == 3; }));
    EXPECT_EQ(panel->categoryIds().size(), 3);
    EXPECT_EQ(panel->currentTab(), 0);
}

TEST_F(ProductPanelTest, TheAllListScrolledToItsEndAsksForItsSecondPageOnce)
{
    // These products have no category, so the All list fills the panel by itself and there are 24
    // of them, enough to make it scroll.
    firstPage = {};
    for (int i = 0; i < 24; ++i)
        firstPage.append(productJson(QStringLiteral("p%1").arg(i), QStringLiteral("Product %1").arg(i), 1.0, 9));
    secondPage = {productJson(QStringLiteral("more"), QStringLiteral("នំប៉័ង Bread"), 1.0, 9)};
    const auto secondPageAsks = [this] {
        int count = 0;
        for (const FakeRequest &r : service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/products")))
            count += r.queryValue(QStringLiteral("page")).toInt() == 2 ? 1 : 0;
        return count;
    };
    open();
    ProductGrid *grid = nullptr;
    // A scroll range above zero is part of the wait: until the layout is done the maximum is 0,
    // and moving the bar to it would not scroll at all.
    ASSERT_TRUE(waitUntil([&] {
        grid = panel->visibleGrid();
        return grid && grid->products().size() == 24 && grid->view()->verticalScrollBar()->maximum() > 0;
    }));
    EXPECT_EQ(secondPageAsks(), 0) << "a full first page waits for the scroll";
    QScrollBar *bar = grid->view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitUntil([&] { return grid->cardFor(QStringLiteral("more")) || grid->products().size() == 25; }));
    // The longer list may have a new end, so it is scrolled to once more. As the second page was
    // the last, this must not ask for page 2 again, and the pause gives a wrong request time to
    // show.
    bar->setValue(bar->maximum());
    testing::spinFor(100);
    EXPECT_EQ(secondPageAsks(), 1);
}

TEST_F(ProductPanelTest, StockRecordedInACategoryTabReloadsThatTab)
{
    std::function<void()> record;
    // The form is replaced by an empty widget, and its callback is kept so that the test can
    // report the stock-in itself.
    ProductGrid::setStockInFormFactory([&record](const QString &, std::function<void()> onRecorded, QWidget *parent) {
        record = std::move(onRecorded);
        return new QWidget(parent);
    });
    open();
    QTest::mouseClick(tab(1), Qt::LeftButton);
    PosProductCard *card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        card = panel->visibleGrid() ? panel->visibleGrid()->cardFor(QStringLiteral("in-c1")) : nullptr;
        return card != nullptr;
    }));
    // Taken before the stock-in, so the last line can show that the All list was left alone while
    // c1 went from one request to two.
    const int allBefore = productRequests(QString());
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(card, &press);
    ASSERT_TRUE(waitUntil([&] { return bool(record); }));
    record();
    ASSERT_TRUE(waitUntil([this] { return productRequests(QStringLiteral("c1")) == 2; }));
    EXPECT_EQ(productRequests(QString()), allBefore);
}

TEST_F(ProductPanelTest, CartCountsAddUpAllLinesOfAProduct)
{
    CartState lines;
    // Two lines of one product that differ in their variant: 2 small and 3 large shirts add up to
    // 5 under the product's id, and the tea stays at 1.
    PosCartItemEntity small{QStringLiteral("shirt"), QStringLiteral("s"), QStringLiteral("Shirt"), {}, {}, 2, 5, 0, 10, {}};
    PosCartItemEntity large = small;
    large.variantId = QStringLiteral("l");
    large.qty = 3;
    PosCartItemEntity tea{QStringLiteral("tea"), {}, QStringLiteral("Tea"), {}, {}, 1, 1, 0, 1, {}};
    lines.items = {small, large, tea};
    const auto counts = ProductPanel::buildCartCounts(lines);
    EXPECT_EQ(counts.value(QStringLiteral("shirt")), 5);
    EXPECT_EQ(counts.value(QStringLiteral("tea")), 1);
}

} // namespace
} // namespace zv
