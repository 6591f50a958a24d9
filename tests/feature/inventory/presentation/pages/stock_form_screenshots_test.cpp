/*
 * Puts the stock in, stock out and stock adjustment forms one after another into a shared host
 * widget, at two sizes, and saves pictures as each form goes from empty to submitted with errors
 * to filled. Answers for products and warehouses are registered on the fake service before a page
 * is built, since the pickers load from it. settle() then holds the test back until those loads
 * end, so that a picture doesn't catch a half-loaded form. A page is deleted before the next one
 * is built, which leaves one form at a time in the host's layout.
 */
#include "../stock_form_fixture_test.h"

#include "feature/inventory/presentation/pages/stock_adjustment_page.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_out_page.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "support/screenshot.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockProductJson;
using testing::stockWarehouseJson;

// Pictures of the stock forms, written only when ZV_SCREENSHOT_DIR is set.
class StockFormScreenshotsTest : public testing::StockFormFixture {
protected:
    // The skip comes before the base SetUp, so a normal run builds no fixture, and GoogleTest
    // doesn't enter the body of a skipped test. A variable that is set but empty counts as unset
    // here.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        StockFormFixture::SetUp();
        // Only p1 is given a stock entry, with 12 pieces. The same array goes into the detail
        // answer and the list answer, so p1 reads the same from both; p2 and p3 pass no stock.
        const QJsonArray stock{QJsonObject{{QStringLiteral("_id"), QStringLiteral("i1")}, {QStringLiteral("quantity"), 12}}};
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"),
                   FakeResponse::ok(stockProductJson(QStringLiteral("p1"), QStringLiteral("កាហ្វេទឹកកក Iced Coffee"), stock)));
        service.on(QStringLiteral("GET"), QStringLiteral("products"),
                   FakeResponse::ok(QJsonArray{stockProductJson(QStringLiteral("p1"), QStringLiteral("កាហ្វេទឹកកក Iced Coffee"), stock),
                                               stockProductJson(QStringLiteral("p2"), QStringLiteral("ដូងស្រស់ Fresh Coconut")),
                                               stockProductJson(QStringLiteral("p3"), QStringLiteral("នំបុ័ង Num Pang"))}));
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
                   FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("ឃ្លាំងធំ Main Warehouse")),
                                               stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("ទួលគោក Toul Kork"))}));
        // setLayout hands the layout to the host. With the margins at zero, a page fills the host
        // to its edges and the picture has the size given to resize().
        host->setLayout(new QVBoxLayout);
        host->layout()->setContentsMargins(0, 0, 0, 0);
    }
    // Searches the whole host, so it covers whichever page is there and does nothing for a picker
    // type that page lacks. A wait that fails is recorded as a failure and returns from settle()
    // only; the test body goes on.
    void settle()
    {
        for (auto *picker : host->findChildren<WarehousePickerWidget *>())
            ASSERT_TRUE(testing::waitUntil([&] { return picker->bloc().state().status == WarehouseListStatus::success; }));
        for (auto *picker : host->findChildren<ProductPickerWidget *>())
            ASSERT_TRUE(testing::waitUntil([&] { return !picker->isLoading(); }));
        // One more stretch of event loop after the data is in, for work still queued at that
        // point, such as layout and repainting.
        testing::spinFor(100);
    }
    // An empty result from saveScreenshot counts as a failure. EXPECT lets the remaining pictures
    // be taken even so.
    void shoot(QWidget *widget, const QString &name) { EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty()); }
};

TEST_F(StockFormScreenshotsTest, EachFormEmptyFilledAndWithErrorsAtBothSizes)
{
    // Shared by the stock out and adjustment pages. Its ids p1 and w1 must match the fake answers,
    // and its quantity of 12 repeats the stock given to p1.
    InventoryItem row;
    row.id = QStringLiteral("row-1");
    row.productId = QStringLiteral("p1");
    row.warehouseId = QStringLiteral("w1");
    row.quantity = 12;
    row.productName = QStringLiteral("កាហ្វេទឹកកក Iced Coffee");
    row.variantSku = QStringLiteral("IC-L");
    row.variantOptions = QMap<QString, QString>{{QStringLiteral("Size"), QStringLiteral("L")}};
    // The suffix keeps the two rounds from writing the same names: stock_in_empty_1366x768 in the
    // first, stock_in_empty_480x860 in the second. A round takes 5 + 3 + 3 = 11 pictures, so a
    // full run takes 22.
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host->resize(size);
        {
            // Both optional arguments are left out, so the product and warehouse have to be picked
            // by hand below, which also brings up the two sheets to be pictured.
            auto *page = new StockInPage(inventory, services, std::nullopt, std::nullopt, host.get());
            host->layout()->addWidget(page);
            settle();
            shoot(host.get(), QStringLiteral("stock_in_empty") + suffix);
            page->findChild<QPushButton *>(QStringLiteral("selectProductField"))->click();
            // Opening the sheet can start a product load; the tile for p1 clicked below needs that
            // list to be there.
            settle();
            shoot(page->findChild<ProductPickerWidget *>(QStringLiteral("productPicker"))->searchSheet(),
                  QStringLiteral("product_search_sheet") + suffix);
            find<QPushButton>(QStringLiteral("productSearchTile_p1"))->click();
            auto *warehouse = page->findChild<WarehousePickerWidget *>(QStringLiteral("warehousePicker"));
            warehouse->showPicker();
            settle();
            shoot(warehouse->sheet(), QStringLiteral("warehouse_sheet") + suffix);
            warehouse->sheet()->findChild<QPushButton *>(QStringLiteral("warehouseRow_w1"))->click();
            // Submitted with product and warehouse chosen but the text fields untouched, so the
            // errors in the picture belong to what is still missing.
            page->findChild<QPushButton *>(QStringLiteral("stockInSubmit"))->click();
            settle();
            shoot(host.get(), QStringLiteral("stock_in_errors") + suffix);
            // setText replaces the text without running a validator, so these values must be ones
            // the form accepts. The form isn't submitted again; the picture shows it filled, not
            // saved.
            page->findChild<QLineEdit *>(QStringLiteral("stockInQuantity"))->setText(QStringLiteral("24"));
            page->findChild<QLineEdit *>(QStringLiteral("stockInUnitCost"))->setText(QStringLiteral("1.25"));
            page->findChild<QLineEdit *>(QStringLiteral("stockInBatch"))->setText(QStringLiteral("IC-2603"));
            page->findChild<QLineEdit *>(QStringLiteral("stockInExpiry"))->setText(QStringLiteral("2026-03-07"));
            shoot(host.get(), QStringLiteral("stock_in_filled") + suffix);
            // Deleted at once rather than with deleteLater: this takes the page out of the layout,
            // and the next settle() can't find its pickers any more.
            delete page;
        }
        {
            auto *page = new StockOutPage(inventory, services, row, host.get());
            host->layout()->addWidget(page);
            settle();
            shoot(host.get(), QStringLiteral("stock_out_empty") + suffix);
            // There is no settle() between this click and the picture, so the error texts have to
            // be in place by the time click() returns.
            page->findChild<QPushButton *>(QStringLiteral("stockOutSubmit"))->click();
            shoot(host.get(), QStringLiteral("stock_out_errors") + suffix);
            page->findChild<QLineEdit *>(QStringLiteral("stockOutQuantity"))->setText(QStringLiteral("2"));
            page->findChild<QPlainTextEdit *>(QStringLiteral("stockOutRemarks"))->setPlainText(QStringLiteral("Broken cups"));
            shoot(host.get(), QStringLiteral("stock_out_filled") + suffix);
            delete page;
        }
        {
            auto *page = new StockAdjustmentPage(inventory, services, row, QStringLiteral("u-1"), host.get());
            host->layout()->addWidget(page);
            settle();
            shoot(host.get(), QStringLiteral("stock_adjustment_empty") + suffix);
            page->findChild<QPushButton *>(QStringLiteral("stockAdjustmentSubmit"))->click();
            shoot(host.get(), QStringLiteral("stock_adjustment_errors") + suffix);
            // A negative number is typed on purpose, as this form's filled state is shown with a
            // minus sign; the reason goes in beside it.
            page->findChild<QLineEdit *>(QStringLiteral("stockAdjustmentQuantity"))->setText(QStringLiteral("-3"));
            page->findChild<QPlainTextEdit *>(QStringLiteral("stockAdjustmentReason"))->setPlainText(QStringLiteral("Counted on shelf"));
            shoot(host.get(), QStringLiteral("stock_adjustment_filled") + suffix);
            delete page;
        }
    }
}

} // namespace
} // namespace zv
