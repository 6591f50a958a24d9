/*
 * Drives the stock-in dialog from the selling screen as a user would: search for a sold-out
 * product, open the dialog from its card, enter a quantity and submit. The repositories are
 * reached through the service locator and talk to the fake service, so the recorded requests show
 * what was really sent. The test then waits for the dialog to be destroyed and for the product
 * list to reload before it reads the card again. Because the UI works asynchronously, each stage
 * waits on a condition before the next one acts.
 */
#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "feature/inventory/presentation/pages/stock_routes.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "feature/pos/presentation/pos_page_fixture.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_grid.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "stand_in_routes.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

using testing::waitUntil;

// The selling screen's product side with the start-up's stock-in form, both over the
// stand-in service's own routes.
class PosStockInDialogTest : public testing::PosPanelFixture {
protected:
    // The base fixture goes first, as the service and client used below come from it. The
    // repositories and the form factory must be in place before a card can open the dialog.
    void SetUp() override
    {
        PosPanelFixture::SetUp();
        standin::installRoutes(service);
        sl().registerSingleton<InventoryRepository>(std::make_shared<InventoryRepositoryImpl>(client));
        sl().registerSingleton<ProductRepository>(std::make_shared<ProductRepositoryImpl>(client));
        sl().registerSingleton<WarehouseRepository>(std::make_shared<WarehouseRepositoryImpl>(client));
        ProductGrid::setStockInFormFactory(&buildPosStockInForm);
    }
    void TearDown() override
    {
        // The static factory is cleared so that it does not carry over to other tests. The window
        // is then destroyed and its queued events run while the repositories are still registered,
        // and the base fixture is torn down last.
        ProductGrid::setStockInFormFactory({});
        window.reset();
        QApplication::processEvents();
        sl().unregister<InventoryRepository>();
        sl().unregister<ProductRepository>();
        sl().unregister<WarehouseRepository>();
        PosPanelFixture::TearDown();
    }

    // Adds up the product's rows over its warehouses, asking the service directly and not the
    // widgets. It reads one page, so at most 20 rows are counted.
    int stockOnHand(const QString &productId)
    {
        const auto rows = testing::await(sl().get<InventoryRepository>()->listInventory(1, 20, std::nullopt, QStringList{productId}));
        int sum = 0;
        for (const InventoryItem &row : rows)
            sum += row.quantity;
        return sum;
    }
};

TEST_F(PosStockInDialogTest, FiveUnitsRecordedOnASoldOutCardAreSentOnceAndTheCardShowsThem)
{
    const QString id = QStringLiteral("p-spring-rolls");
    auto *panel = new ProductPanel(scope(), [](const PosProductEntity &) {}, window.get(), services());
    panel->resize(window->size());
    window->show();
    testing::await(products->loadProducts());
    QTest::keyClicks(panel->searchField(), QStringLiteral("Spring Rolls"));
    PosProductCard *card = nullptr;
    // Waits for the search grid to hold the card and for loading to finish, so that the request
    // count taken below is not raised by the search itself.
    ASSERT_TRUE(waitUntil([&] {
        card = panel->isSearching() && panel->visibleGrid() ? panel->visibleGrid()->cardFor(id) : nullptr;
        return card && products->state().status == PosProductStatus::loaded;
    }));
    ASSERT_TRUE(card->isOutOfStock());
    ASSERT_EQ(stockOnHand(id), 0);
    const auto listAsks = [this] { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/products")).size(); };
    const auto asksBefore = listAsks();

    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(card, &press);
    // QPointer turns null when the dialog is deleted, which lets the wait below detect its end
    // without touching a dangling pointer.
    QPointer<QDialog> dialog;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<QDialog *>(QStringLiteral("stockInDialog"));
        return dialog && dialog->isVisible();
    }));
    auto *warehouse = dialog->findChild<WarehousePickerWidget *>(QStringLiteral("warehousePicker"));
    auto *product = dialog->findChild<ProductPickerWidget *>(QStringLiteral("productPicker"));
    ASSERT_TRUE(warehouse && product);
    // Nothing in the test chooses a warehouse or product; both pickers must fill in by themselves,
    // and submitting before that would send an incomplete form.
    ASSERT_TRUE(waitUntil([&] { return warehouse->selectedWarehouse() && product->selectedProduct(); }));
    EXPECT_EQ(product->selectedProduct()->id, id);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("stockInQuantity")), QStringLiteral("5"));
    auto *submit = dialog->findChild<QPushButton *>(QStringLiteral("stockInSubmit"));
    submit->click();
    // The second click comes before the event loop runs again, so the first request is still open.
    // Exactly one POST may result.
    submit->click();

    ASSERT_TRUE(waitUntil([&] { return dialog.isNull(); })) << "the dialog closes once the stock is recorded";
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("inventory/stock-in"));
    ASSERT_EQ(posts.size(), 1);
    EXPECT_EQ(posts.first().jsonObject().value(QStringLiteral("product_id")).toString(), id);
    EXPECT_EQ(posts.first().jsonObject().value(QStringLiteral("quantity")).toInt(), 5);
    EXPECT_EQ(stockOnHand(id), 5);
    ASSERT_TRUE(waitUntil([&] {
        // The card is looked up again because the reload may replace it, so the earlier pointer
        // must not be relied on.
        card = panel->visibleGrid() ? panel->visibleGrid()->cardFor(id) : nullptr;
        return card && !card->isOutOfStock() && products->state().status == PosProductStatus::loaded;
    })) << "the card's list is asked again and shows the new stock";
    EXPECT_GT(listAsks(), asksBefore);
    EXPECT_EQ(card->stockText(), t("pos.products.stock", {{"stockQty", QStringLiteral("5")}}));
    // Leaves 50 ms for a late second POST to arrive before the count is checked once more.
    testing::spinFor(50);
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("inventory/stock-in")).size(), 1);
}

} // namespace
} // namespace zv
