/*
 * Tests the product picker, its search sheet and the warehouse picker by themselves, with no form
 * around them. Answers are registered before a widget is built, because building it can already
 * send its first request. Choices come back through callbacks that the tests collect in lists, so
 * the number of reports is checked as well as their content. A load or search is awaited through
 * the widget's own state, and the requests are counted afterwards to catch repeated ones.
 */
#include "../stock_form_fixture_test.h"

#include "core/theme/app_theme.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/product_search_sheet.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "shared/widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockProductJson;
using testing::stockWarehouseJson;

class StockPickersTest : public testing::StockFormFixture {
protected:
    // Adds a callback that fills reported unless the options bring their own. Meant for one call
    // in a test, since a QWidget keeps the first layout it is given.
    ProductPickerWidget *picker(ProductPickerWidget::Options options)
    {
        if (!options.onSelected)
            options.onSelected = [this](const std::optional<Product> &product) { reported.append(product); };
        auto *widget = new ProductPickerWidget(products, std::move(options), host.get());
        host->setLayout(new QVBoxLayout);
        host->layout()->addWidget(widget);
        widget->show();
        return widget;
    }
    // Gives an empty string when there is no chip, so a comparison with a theme colour fails
    // without a null pointer being followed.
    QString stockChipColour() const
    {
        auto *chip = find<QLabel>(QStringLiteral("productStockChip"));
        return chip ? chip->property("chipColor").toString() : QString();
    }
    // One entry for each report, oldest first; an entry without a value means that the product was
    // cleared.
    QList<std::optional<Product>> reported;
};

TEST_F(StockPickersTest, APickerGivenAnIdLoadsItOnceAndAddsUpItsStock)
{
    // The quantities are 2.5 and 1, and the chip is expected to say 3: the fraction is dropped,
    // where rounding would have given 4.
    const QJsonArray stock{QJsonObject{{QStringLiteral("_id"), QStringLiteral("i1")}, {QStringLiteral("quantity"), 2.5}},
                           QJsonObject{{QStringLiteral("_id"), QStringLiteral("i2")}, {QStringLiteral("quantity"), 1}}};
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"),
               FakeResponse::ok(stockProductJson(QStringLiteral("p1"), QStringLiteral("Iced Coffee"), stock)));
    // The values stand for the product id, the lock, the stock row and the callback. The callback
    // is left empty so that picker() puts in the recording one.
    auto *widget = picker({QStringLiteral("p1"), true, std::nullopt, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return !reported.isEmpty(); }));
    // Leaves time for a second load to show itself before requests and reports are counted.
    testing::spinFor(20);
    ASSERT_EQ(sent("GET", "products/detail").size(), 1);
    EXPECT_EQ(sent("GET", "products/detail").first().query.toString(), QStringLiteral("id=p1"));
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first()->id, QStringLiteral("p1"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("productStockChip"))->text(), QStringLiteral("Stock: 3 units"));
    EXPECT_EQ(stockChipColour(), AppTheme::current().scheme().tertiary.name());
    // Locked: no clearing, and a tap on the card opens nothing.
    EXPECT_EQ(find<QWidget>(QStringLiteral("changeProductButton")), nullptr);
    widget->openSearchSheet();
    EXPECT_EQ(widget->searchSheet(), nullptr);
}

TEST_F(StockPickersTest, AFailedLoadOffersRetryForTheSameIdAndKeepsTheStockRowInView)
{
    // Two failures in a row, one for the load on creation and one for the retry, so the picker
    // never receives a product in this test.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("products/detail"),
                       {FakeResponse::failure(500, QStringLiteral("boom")), FakeResponse::failure(500, QStringLiteral("boom"))});
    InventoryItem row;
    row.productId = QStringLiteral("p1");
    row.productName = QStringLiteral("Num Pang");
    row.quantity = 0;
    auto *withRow = picker({QStringLiteral("p1"), true, row, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return withRow->hasFailure(); }));
    QApplication::processEvents();
    // The stock row still knows the product's name, so its card stays, with a notice that the
    // details could not be refreshed. Nothing is reported to the owner, not even an empty choice.
    EXPECT_NE(find<QWidget>(QStringLiteral("inventorySeedCard")), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("Could not refresh product details")));
    EXPECT_TRUE(shows(QStringLiteral("Num Pang")));
    EXPECT_TRUE(reported.isEmpty());

    find<QPushButton>(QStringLiteral("productRetryButton"))->click();
    // Waits for the second request before looking at the failure again, since the failure of the
    // first load could otherwise satisfy that wait.
    ASSERT_TRUE(testing::waitUntil([&] { return sent("GET", "products/detail").size() == 2; }));
    EXPECT_EQ(sent("GET", "products/detail").last().queryValue(QStringLiteral("id")), QStringLiteral("p1"));
    ASSERT_TRUE(testing::waitUntil([&] { return withRow->hasFailure(); }));
    EXPECT_TRUE(reported.isEmpty());
}

TEST_F(StockPickersTest, WithoutAStockRowAFailedLoadShowsTheErrorCard)
{
    service.on(QStringLiteral("GET"), QStringLiteral("products/detail"), FakeResponse::failure(404, QStringLiteral("gone")));
    // No stock row is passed, so there is no name or quantity to fall back on and the error card
    // is shown instead.
    auto *widget = picker({QStringLiteral("p9"), false, std::nullopt, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return widget->hasFailure(); }));
    QApplication::processEvents();
    EXPECT_NE(find<QWidget>(QStringLiteral("productErrorCard")), nullptr);
    EXPECT_TRUE(shows(QStringLiteral("Failed to load product")));
}

TEST_F(StockPickersTest, ALockedEmptyPickerNeverOpensTheSheet)
{
    auto *widget = picker({std::nullopt, true, std::nullopt, {}});
    // Goes through the field a user would tap instead of calling openSearchSheet(). An opened
    // sheet searches straight away, so the absence of any products request is a second sign that
    // it stayed shut.
    find<QPushButton>(QStringLiteral("selectProductField"))->click();
    EXPECT_EQ(widget->searchSheet(), nullptr);
    testing::spinFor(20);
    EXPECT_TRUE(sent("GET", "products").isEmpty());
}

TEST_F(StockPickersTest, TheSheetSearchesOnceAfterThePauseAndAPickReachesTheOwner)
{
    // Only the exact text ab gets an empty list. A request with no search text, or with blanks,
    // gets the single product p2.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("products"), [](const testing::FakeRequest &request) {
        if (request.queryValue(QStringLiteral("search")) == u"ab")
            return FakeResponse::ok(QJsonArray{});
        return FakeResponse::ok(QJsonArray{stockProductJson(QStringLiteral("p2"), QStringLiteral("Fresh Coconut"))});
    });
    auto *widget = picker({});
    find<QPushButton>(QStringLiteral("selectProductField"))->click();
    ProductSearchSheet *sheet = widget->searchSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->heights(), (SheetHeights{0.75, 0.5, 0.95}));
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->isSearching(); }));
    // Opening the sheet has already sent one search, and it carries no search parameter, just the
    // page and the limit.
    ASSERT_EQ(sent("GET", "products").size(), 1);
    EXPECT_EQ(sent("GET", "products").first().query.toString(), QStringLiteral("page=1&limit=20"));

    auto *field = sheet->findChild<QLineEdit *>(QStringLiteral("productSearchField"));
    QTest::keyClicks(field, QStringLiteral("ab"));
    // The timer is still waiting out its 300 milliseconds after the second key, and the short spin
    // below is meant to end well before that, so the count stays at one.
    EXPECT_EQ(sheet->debounceTimer()->interval(), 300);
    EXPECT_TRUE(sheet->debounceTimer()->isActive());
    testing::spinFor(20);
    EXPECT_EQ(sent("GET", "products").size(), 1);
    // Takes the place of the timer running out, so the test need not sit through the pause. Both
    // letters go out in one request, never a search for a alone.
    sheet->searchNow();
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->isSearching(); }));
    ASSERT_EQ(sent("GET", "products").size(), 2);
    EXPECT_EQ(sent("GET", "products").last().queryValue(QStringLiteral("search")), QStringLiteral("ab"));
    QApplication::processEvents();
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("productSearchEmpty"))->text(),
              QStringLiteral("No products match \"ab\""));

    // Two blanks are sent exactly as typed, neither trimmed nor treated as an empty field. The
    // handler answers them with p2, which supplies the tile clicked below.
    field->setText(QStringLiteral("  "));
    sheet->searchNow();
    ASSERT_TRUE(testing::waitUntil([&] { return sent("GET", "products").size() == 3 && !sheet->isSearching(); }));
    EXPECT_EQ(sent("GET", "products").last().queryValue(QStringLiteral("search")), QStringLiteral("  "));
    QApplication::processEvents();

    auto *tile = sheet->findChild<QPushButton *>(QStringLiteral("productSearchTile_p2"));
    ASSERT_NE(tile, nullptr);
    tile->click();
    // Read straight after the click with no wait, so the choice has to be reported within the
    // click itself.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_EQ(reported.first()->id, QStringLiteral("p2"));
    QApplication::processEvents();
    // A product without stock rows counts none, in the error colour.
    EXPECT_EQ(find<QLabel>(QStringLiteral("productStockChip"))->text(), QStringLiteral("Stock: 0 units"));
    EXPECT_EQ(stockChipColour(), AppTheme::current().scheme().error.name());

    // Clearing the product is reported as well, as a second entry without a value, so an owner
    // learns that it no longer has one.
    qobject_cast<QAbstractButton *>(find<QWidget>(QStringLiteral("changeProductButton")))->click();
    ASSERT_EQ(reported.size(), 2);
    EXPECT_FALSE(reported.last().has_value());
}

TEST_F(StockPickersTest, AnEmptyAnswerForAnEmptyFieldAndAFailedSearchWithItsRetry)
{
    // One answer for each of the three searches in order: the sheet's own on creation, the
    // explicit searchNow() and the retry.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("products"),
                       {FakeResponse::ok(QJsonArray{}), FakeResponse::failure(500, QStringLiteral("down")),
                        FakeResponse::ok(QJsonArray{})});
    // Lives on the stack although the host is its parent. It is destroyed when the test ends,
    // before TearDown deletes the host, and leaves the host's children by then.
    ProductSearchSheet sheet(products, {}, host.get());
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet.isSearching(); }));
    QApplication::processEvents();
    // The field is empty, so the wording quotes no search text, unlike the message for ab in the
    // test above.
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("productSearchEmpty"))->text(), QStringLiteral("No products found"));
    sheet.searchNow();
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet.isSearching(); }));
    QApplication::processEvents();
    EXPECT_EQ(sheet.findChild<QLabel *>(QStringLiteral("productSearchErrorText"))->text(), QStringLiteral("Search failed"));
    sheet.findChild<QPushButton *>(QStringLiteral("productSearchRetry"))->click();
    EXPECT_TRUE(sheet.isSearching()) << "the retry searches at once";
    EXPECT_TRUE(testing::waitUntil([&] { return sent("GET", "products").size() == 3; }));
}

// One way of configuring the warehouse picker, with chosen as the id it should select by itself,
// or no value when it should leave the choice open.
struct WarehouseChoiceCase {
    const char *name;
    std::optional<QString> initialId;
    bool autoSelectFirst;
    std::optional<QString> chosen;
};

TEST_F(StockPickersTest, TheWarehousePickerChoosesByItselfOnlyAsAskedAndEveryPickIsReported)
{
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("ឃ្លាំងធំ Main")),
                                           stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork"))}));
    // The answer holds w1 and w2. An initial id found there wins; w9 is not there, so it gives no
    // choice, or w1 when the first may be taken. With neither setting the picker stays empty.
    const QList<WarehouseChoiceCase> cases{
        {"initial among them", QStringLiteral("w2"), false, QStringLiteral("w2")},
        {"initial not among them", QStringLiteral("w9"), false, std::nullopt},
        {"initial not among them, first", QStringLiteral("w9"), true, QStringLiteral("w1")},
        {"first", std::nullopt, true, QStringLiteral("w1")},
        {"neither", std::nullopt, false, std::nullopt},
    };
    for (const WarehouseChoiceCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The service lives through all the rounds, so its log is emptied to let each picker be
        // checked for exactly one request.
        service.clearRequests();
        QStringList resolved, changed;
        // Declared after the two lists that its callbacks hold by reference, so it is destroyed
        // before them at the end of the round.
        WarehousePickerWidget widget(warehouses,
                                     {[&](const Warehouse &w) { changed << w.id; },
                                      [&](const Warehouse &w) { resolved << w.id; }, c.initialId,
                                      QStringLiteral("Warehouse *"), c.autoSelectFirst},
                                     host.get());
        widget.show();
        ASSERT_TRUE(testing::waitUntil([&] { return widget.bloc().state().status == WarehouseListStatus::success; }));
        ASSERT_EQ(sent("GET", "warehouses").size(), 1);
        EXPECT_EQ(sent("GET", "warehouses").first().query.toString(), QStringLiteral("page=1&limit=20"));
        // The picker's own choice is reported through resolved alone; changed stays empty until
        // somebody clicks a row.
        EXPECT_EQ(resolved, c.chosen ? QStringList{*c.chosen} : QStringList{});
        EXPECT_TRUE(changed.isEmpty());
        const QString shown = widget.findChild<QLabel *>(QStringLiteral("warehouseFieldValue"))->text();
        if (!c.chosen)
            EXPECT_EQ(shown, QStringLiteral("Select warehouse"));

        // Picking the chosen one again is still a change.
        widget.showPicker();
        ASSERT_NE(widget.sheet(), nullptr);
        // Clicks the row that is already chosen, or w1 in the rounds where nothing was.
        const QString again = c.chosen.value_or(QStringLiteral("w1"));
        auto *row = widget.sheet()->findChild<QPushButton *>(QStringLiteral("warehouseRow_") + again);
        ASSERT_NE(row, nullptr);
        // The mark appears only on a row that was chosen before the sheet opened, so w1 must be
        // without it in the rounds that chose nothing.
        EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("warehouseChosenMark")) != nullptr, c.chosen.has_value());
        row->click();
        EXPECT_EQ(changed, QStringList{again});
        // A click on a row adds to changed and leaves resolved at the count it had after loading.
        EXPECT_EQ(resolved.size(), c.chosen ? 1 : 0);
        QApplication::processEvents();
    }
}

} // namespace
} // namespace zv
