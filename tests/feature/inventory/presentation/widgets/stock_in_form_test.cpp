/*
 * Drives the stock-in form, its page and its route builder through real widgets, and checks both
 * what the user sees and what is posted. Most tests create a form with form(), wait in settle()
 * for the pickers to load, type into the fields, press submit and then read toasts, field messages
 * and the requests received. The cubit belongs to the fixture and is shared by the forms built
 * through form(), so its state carries over from one form to the next within a test. The page and
 * route tests build their own widgets and leave that cubit aside.
 */
#include "../stock_form_fixture_test.h"

#include "core/services/translator.h"
#include "feature/inventory/presentation/bloc/stock_in/stock_in_cubit.h"
#include "feature/inventory/presentation/pages/stock_in_page.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/stock_in_form.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "core/di/service_locator.h"

#include <QAbstractButton>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockProductJson;
using testing::stockRowJson;
using testing::stockWarehouseJson;

// Registers a good answer for the product, the warehouse list and the post, so a test only has to
// register an answer of its own where it wants a refusal.
class StockInFormTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("products/detail"),
                   FakeResponse::ok(stockProductJson(QStringLiteral("p1"), QStringLiteral("Iced Coffee"))));
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
                   FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("Riverside")),
                                               stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork"))}));
        service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-in"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("inventory"),
                                                 stockRowJson(QStringLiteral("p1"), QStringLiteral("w1"), 5)}}));
        // form() and the page test add widgets through host->layout(), which is null until a
        // layout has been set here.
        host->setLayout(new QVBoxLayout);
        holder = std::make_unique<StockInCubit>(inventory);
    }
    void TearDown() override
    {
        // The forms below the host hold a raw pointer to the cubit, so they have to be gone before
        // the holder is reset. The base TearDown resets the host once more, which does nothing on
        // an empty unique_ptr.
        host.reset();
        holder.reset();
        StockFormFixture::TearDown();
    }
    StockInCubit &cubit() { return *holder; }
    // Replaces any onSuccess in args with one that stores the item together with the index of the
    // cubit's state at that moment, so a test can tell whether the callback came before or after
    // the reset. The host is the widget's parent and owns it, though a test may delete it earlier.
    StockInForm *form(StockInFormArgs args)
    {
        args.onSuccess = [this](const InventoryItem &item) {
            recorded.append(item);
            stateAtSuccess = cubit().state().index();
        };
        auto *widget = new StockInForm(holder.get(), std::move(args), services, host.get());
        host->layout()->addWidget(widget);
        return widget;
    }
    // Waits for the pickers' first answers.
    void settle(bool productExpected, bool warehouseExpected)
    {
        auto *warehousePicker = find<WarehousePickerWidget>(QStringLiteral("warehousePicker"));
        auto *productPicker = find<ProductPickerWidget>(QStringLiteral("productPicker"));
        ASSERT_TRUE(testing::waitUntil([&] {
            return warehousePicker->bloc().state().status == WarehouseListStatus::success &&
                   !productPicker->isLoading();
        }));
        EXPECT_EQ(productPicker->selectedProduct().has_value(), productExpected);
        EXPECT_EQ(warehousePicker->selectedWarehouse().has_value(), warehouseExpected);
    }
    // Sends key presses instead of setting the text, so the characters are added to what the field
    // already holds and the field reacts as it would to a user.
    void type(const char *field, const QString &text) { QTest::keyClicks(find<QLineEdit>(QString::fromLatin1(field)), text); }
    void press() { find<QPushButton>(QStringLiteral("stockInSubmit"))->click(); }
    QString quantityMessage() const
    {
        // A hidden label counts as no message, whatever text it still holds.
        auto *label = find<QLabel>(QStringLiteral("stockInQuantityError"));
        return label->isVisibleTo(host.get()) ? label->text() : QString();
    }

    std::unique_ptr<StockInCubit> holder;
    QList<InventoryItem> recorded;
    // Starts at a value other than the 2 expected later, so a callback that never ran cannot pass
    // for one that ran in time.
    std::size_t stateAtSuccess = 99;
};

// One round of the check-order test. An empty toast or fieldMessage means that this kind of
// message is not expected.
struct StockInCheckCase {
    const char *name;
    bool withProduct;
    bool withWarehouse;
    const char *quantity;
    const char *toast;
    const char *fieldMessage;
};

// The order is product, then quantity, then warehouse. The first case also leaves the quantity
// empty yet expects no field message, which shows that the product check stops the rest. The last
// case types a valid 3 so that the warehouse check is reached at all.
TEST_F(StockInFormTest, TheChecksComeInOrderAndNothingIsSentUntilAllPass)
{
    const QList<StockInCheckCase> cases{
        {"no product, before the fields", false, true, "", "Please select a product", ""},
        {"empty quantity", true, true, "", "", "Quantity is required"},
        {"zero quantity", true, true, "0", "", "Must be a positive number"},
        {"no warehouse, after the fields", true, false, "3", "Please select a warehouse", ""},
    };
    for (const StockInCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        StockInFormArgs args;
        if (c.withProduct)
            args.productId = QStringLiteral("p1");
        // With this off and no warehouse named in args, the picker loads its list and selects
        // nothing, which is the state the last case needs.
        args.autoSelectWarehouse = c.withWarehouse;
        StockInForm *widget = form(args);
        settle(c.withProduct, c.withWarehouse);
        type("stockInQuantity", QString::fromLatin1(c.quantity));
        press();
        // For an empty c.toast both sides are false: toasts() drops empty labels, so the lookup
        // cannot find one.
        EXPECT_EQ(toastShown(QString::fromLatin1(c.toast)), *c.toast != 0) << toasts().join(u'|').toStdString();
        EXPECT_EQ(quantityMessage(), QString::fromLatin1(c.fieldMessage));
        // Lets the event loop run for a moment, so a request started by the press would have had a
        // chance to arrive before the list is checked.
        testing::spinFor(20);
        EXPECT_TRUE(sent("POST", "inventory/stock-in").isEmpty());
        // The old form has to go before the next round, or find() could return its fields instead
        // of the new ones.
        delete widget;
        // Toasts belong to the overlay and not to the form, so deleting the form leaves them; they
        // are removed here to give the next case an empty list.
        for (QWidget *card : AppMessageOverlay::of(AppMessage::anchorFor(host.get()))->toasts())
            delete card;
        QApplication::processEvents();
    }
}

TEST_F(StockInFormTest, AQuantityMessageGoesOnceTheQuantityIsCorrected)
{
    StockInFormArgs args;
    args.productId = QStringLiteral("p1");
    args.autoSelectWarehouse = true;
    form(args);
    settle(true, true);
    type("stockInQuantity", QStringLiteral("0"));
    press();
    EXPECT_EQ(quantityMessage(), QStringLiteral("Must be a positive number"));
    // The key goes in after the 0 typed before, so the field should read 04, which is a positive
    // number. No press follows: the message has to leave on the edit alone.
    type("stockInQuantity", QStringLiteral("4"));
    EXPECT_EQ(quantityMessage(), QString());
}

TEST_F(StockInFormTest, ARecordedReceiptSendsWhatWasTypedOnceAndResetsTheHolder)
{
    StockInFormArgs args;
    args.productId = QStringLiteral("p1");
    args.autoSelectWarehouse = true;
    form(args);
    settle(true, true);
    type("stockInQuantity", QStringLiteral("5"));
    type("stockInUnitCost", QStringLiteral("12.5"));
    // Blanks alone still count as touching the field. The body below is expected to carry
    // batch_number as an empty string, whereas a batch field nobody typed in sends no such key.
    type("stockInBatch", QStringLiteral("   "));

    find<QAbstractButton>(QStringLiteral("stockInExpiryButton"))->click();
    ASSERT_EQ(datePicker->opened, 1);
    EXPECT_EQ(datePicker->first, today);
    // Counted from 10 January 2026, the calendar opens on 10 April 2026 and ends on 8 January
    // 2036, two days short of ten years because 2028 and 2032 are leap years.
    EXPECT_EQ(datePicker->initial, today.addDays(90));
    EXPECT_EQ(datePicker->last, today.addDays(3650));
    // Plays the part of the user confirming a date. It must follow the click on the button, since
    // onPicked is empty until then and calling an empty std::function throws.
    datePicker->onPicked(QDate(2026, 3, 7));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("stockInExpiry"))->text(), QStringLiteral("2026-03-07"));

    // Two presses in one turn of the event loop are one receipt.
    press();
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return !recorded.isEmpty(); }));
    // The wait above ends with the first success. This extra time lets a second post arrive if the
    // second press had started one, which gives the count of one its meaning.
    testing::spinFor(50);
    const auto posts = sent("POST", "inventory/stock-in");
    ASSERT_EQ(posts.size(), 1);
    // QJsonObject keeps its keys sorted, so the compact text has one fixed order and can be
    // compared as a whole. That also catches extra keys, such as a variant sent for a product that
    // has none.
    EXPECT_EQ(QJsonDocument(posts.first().jsonObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"batch_number":"","expiry_date":"2026-03-07","product_id":"p1","quantity":5,)"
                         R"("unit_cost":12.5,"warehouse_id":"w1"})"));
    EXPECT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first().quantity, 5);
    // Together with the next check this fixes the order of events: the callback runs while the
    // cubit still holds the success, and only afterwards is the cubit back at its initial state.
    EXPECT_EQ(stateAtSuccess, 2u) << "told while the holder still held the success";
    EXPECT_TRUE(std::holds_alternative<StockInInitial>(cubit().state()));
}

// One pair of typed texts and the message expected under each field, with an empty string for
// none. Each row breaks just one of the two fields, so a message under the wrong one is noticed.
struct StockInTypedCase {
    const char *quantity;
    const char *unitCost;
    const char *quantityMessage;
    const char *costMessage;
};

// Text that is not a usable number must stay in its field after the press, unchanged, with the
// reason beneath it, rather than being cut down to something that could be posted.
TEST_F(StockInFormTest, WhatCannotBeMeantStaysAsTypedUnderItsFieldAndNothingIsSent)
{
    // The rows outline the limits: a quantity is a whole number from 1 to 1000000, a cost runs
    // from 0 to 10000000 with at most two decimals. 99999999999 does not fit a 32-bit integer, yet
    // has to be answered with the limit and not as something other than a number. 2.755 is within
    // range and fails for its third decimal alone, and a lone point has no digit to read.
    const QList<StockInTypedCase> cases{
        {"-5", "", "Must be a positive number", ""},
        {"abc", "", "Enter a number, digits only", ""},
        {"1.5", "", "Enter a whole number", ""},
        {"99999999999", "", "Enter 1000000 or less", ""},
        {"3", "12.5x", "", "Enter a number, digits only"},
        {"3", "-3", "", "Enter 0 or more"},
        {"3", "2.755", "", "Enter at most 2 decimals"},
        {"3", "99999999999", "", "Enter 10000000 or less"},
        {"3", ".", "", "Enter a number, digits only"},
    };
    for (const StockInTypedCase &c : cases) {
        SCOPED_TRACE(std::string(c.quantity) + " / " + c.unitCost);
        StockInFormArgs args;
        args.productId = QStringLiteral("p1");
        // Product and warehouse are both in place, so only the numbers can hold the post back.
        args.autoSelectWarehouse = true;
        StockInForm *widget = form(args);
        settle(true, true);
        type("stockInQuantity", QString::fromLatin1(c.quantity));
        type("stockInUnitCost", QString::fromLatin1(c.unitCost));
        press();
        testing::spinFor(20);
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("stockInQuantity"))->text(), QString::fromLatin1(c.quantity));
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("stockInUnitCost"))->text(), QString::fromLatin1(c.unitCost));
        EXPECT_EQ(quantityMessage(), QString::fromLatin1(c.quantityMessage));
        auto *cost = find<QLabel>(QStringLiteral("stockInUnitCostMessage"));
        EXPECT_EQ(cost->isVisibleTo(host.get()) ? cost->text() : QString(), QString::fromLatin1(c.costMessage));
        EXPECT_TRUE(sent("POST", "inventory/stock-in").isEmpty());
        delete widget;
        QApplication::processEvents();
    }
}

TEST_F(StockInFormTest, AnEmptyBatchAndALonePointSendNeitherAndARefusalIsToastedEachTime)
{
    // Registered after the good answer from SetUp and for the same path, so that this test's posts
    // are refused.
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-in"),
               FakeResponse::failure(422, QStringLiteral("Warehouse is closed")));
    StockInFormArgs args;
    args.productId = QStringLiteral("p1");
    args.autoSelectWarehouse = true;
    form(args);
    settle(true, true);
    type("stockInQuantity", QStringLiteral("2"));
    // Toasts pile up, so the text is expected once after the first attempt and twice after the
    // second.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        press();
        ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StockInFailure>(cubit().state()); }));
        EXPECT_EQ(toasts().count(QStringLiteral("Warehouse is closed")), attempt);
        EXPECT_TRUE(find<QPushButton>(QStringLiteral("stockInSubmit"))->isEnabled());
        // Without this reset the cubit would still hold the first failure, and the second wait
        // could end before the new answer came. After the last round the failure is left in place.
        if (attempt == 1)
            cubit().reset();
    }
    const auto posts = sent("POST", "inventory/stock-in");
    ASSERT_EQ(posts.size(), 2);
    // Cost, batch and expiry were never touched, so their keys are missing from the body rather
    // than sent as zero or as empty strings.
    EXPECT_EQ(QJsonDocument(posts.first().jsonObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"product_id":"p1","quantity":2,"warehouse_id":"w1"})"));
    EXPECT_TRUE(recorded.isEmpty());
}

TEST_F(StockInFormTest, AStockRowFixesTheProductWarehouseAndVariant)
{
    InventoryItem row;
    row.productId = QStringLiteral("p1");
    row.warehouseId = QStringLiteral("w2");
    row.variantId = QStringLiteral("v1");
    row.variantSku = QStringLiteral("TS-M");
    row.productName = QStringLiteral("T-Shirt");
    StockInFormArgs args;
    args.inventoryItem = row;
    // Switched on although the row names a warehouse. The first in the list is w1, so ending on w2
    // shows that the row's own warehouse goes before the automatic choice.
    args.autoSelectWarehouse = true;
    form(args);
    // No product is selected because none is fetched: the row already holds what the form needs,
    // and the next check confirms that no detail request went out.
    settle(false, true);
    EXPECT_TRUE(sent("GET", "products/detail").isEmpty());
    EXPECT_EQ(find<WarehousePickerWidget>(QStringLiteral("warehousePicker"))->selectedWarehouse()->id, QStringLiteral("w2"));
    type("stockInQuantity", QStringLiteral("1"));
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return !recorded.isEmpty(); }));
    const QJsonObject body = sent("POST", "inventory/stock-in").first().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("warehouse_id")).toString(), QStringLiteral("w2"));
    EXPECT_EQ(body.value(QStringLiteral("variant_id")).toString(), QStringLiteral("v1"));
    EXPECT_EQ(body.value(QStringLiteral("variant_sku")).toString(), QStringLiteral("TS-M"));
}

// The page is given the repository and not the fixture's cubit, so success is seen through its
// recorded signal and its toast instead of through onSuccess.
TEST_F(StockInFormTest, ThePageToastsTheReceiptAndTellsItsOwner)
{
    auto *page = new StockInPage(inventory, services, std::nullopt, QStringLiteral("p1"), host.get());
    host->layout()->addWidget(page);
    int told = 0;
    QObject::connect(page, &StockInPage::recorded, page, [&told] { ++told; });
    auto *warehousePicker = find<WarehousePickerWidget>(QStringLiteral("warehousePicker"));
    ASSERT_TRUE(testing::waitUntil([&] { return warehousePicker->bloc().state().status == WarehouseListStatus::success; }));
    EXPECT_FALSE(warehousePicker->selectedWarehouse()) << "the page chooses no warehouse by itself";
    warehousePicker->showPicker();
    // Row buttons are named after the warehouse id. Choosing w2, the second in the list, makes the
    // body show that this click decided the warehouse.
    warehousePicker->sheet()->findChild<QPushButton *>(QStringLiteral("warehouseRow_w2"))->click();
    // The product comes by a separate request that may finish after the warehouses, so it has its
    // own wait before the press.
    ASSERT_TRUE(testing::waitUntil([&] { return find<ProductPickerWidget>(QStringLiteral("productPicker"))->selectedProduct().has_value(); }));
    type("stockInQuantity", QStringLiteral("4"));
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return told == 1; }));
    EXPECT_TRUE(toastShown(QStringLiteral("Stock-in recorded successfully")));
    EXPECT_EQ(sent("POST", "inventory/stock-in").first().jsonObject().value(QStringLiteral("warehouse_id")).toString(),
              QStringLiteral("w2"));
}

TEST_F(StockInFormTest, TheRoutePageNeedsTheStockInPermissionAndOtherwiseSendsNothing)
{
    // Built on two null pointers, which serves here because the test never asks it to load
    // anything and sets its state through emit() instead. Until then no permission is known, and
    // that has to count as refused.
    PermissionCubit permissions(nullptr, nullptr);
    const QVariantMap arguments{{QStringLiteral("productId"), QStringLiteral("p1")}};
    std::unique_ptr<QWidget> denied(buildStockInRoutePage(arguments, &permissions));
    EXPECT_EQ(denied->objectName(), QStringLiteral("stockInDenied"));
    // The host becomes the parent so that the toast appears over it. The unique_ptr still deletes
    // the widget at the end of the test, before TearDown destroys the host, and a deleted child
    // removes itself from its parent.
    denied->setParent(host.get());
    denied->show();
    ASSERT_TRUE(testing::waitUntil([&] { return toastShown(t("stock_forms.stock_in_not_permitted")); }));
    testing::spinFor(20);
    // Looks at requests of every kind, so a refused page may not even load the product or the
    // warehouses.
    EXPECT_TRUE(service.requests().isEmpty());

    PermissionEntity stockIn{QStringLiteral("p1"), QStringLiteral("inventory.stock-in"), QStringLiteral("inventory"),
                             QStringLiteral("inventory"), QStringLiteral("stock-in"), {}};
    permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Stock"), QStringLiteral("stock"), {}, {stockIn}}}}});
    // The route builder receives only arguments and permissions, so the repositories have to come
    // from the service locator. That is global, hence the unregistering at the end, which keeps
    // them from reaching later tests.
    sl().registerSingleton<InventoryRepository>(inventory);
    sl().registerSingleton<ProductRepository>(products);
    sl().registerSingleton<WarehouseRepository>(warehouses);
    {
        // The inner block ends the page's life before its repositories are taken out of the
        // locator.
        std::unique_ptr<QWidget> page(buildStockInRoutePage(arguments, &permissions));
        ASSERT_NE(qobject_cast<StockInPage *>(page.get()), nullptr);
        auto *picker = page->findChild<ProductPickerWidget *>(QStringLiteral("productPicker"));
        ASSERT_TRUE(testing::waitUntil([&] { return picker->selectedProduct().has_value(); }));
        EXPECT_EQ(sent("GET", "products/detail").first().queryValue(QStringLiteral("id")), QStringLiteral("p1"));
        picker->openSearchSheet();
        EXPECT_EQ(picker->searchSheet(), nullptr) << "the notification's product is locked";
    }
    sl().unregister<InventoryRepository>();
    sl().unregister<ProductRepository>();
    sl().unregister<WarehouseRepository>();
}

} // namespace
} // namespace zv
