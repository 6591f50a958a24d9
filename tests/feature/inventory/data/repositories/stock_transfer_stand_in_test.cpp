/*
 * Runs a StockTransferPage on screen against a local FakeService, with the ApiClient and the
 * repository classes between them, and checks the page and the service's stock together. The
 * fixture starts the service, points a client at its address and builds the repositories the page
 * works with; host carries the page and its toasts. The test reads the two stock rows first and
 * compares later reads with those figures, so both reads have to come before the first submit.
 */
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/pages/stock_transfer_page.h"
#include "shared/widgets/date_picker.h"
#include "feature/inventory/presentation/widgets/stock_transfer_item_editor.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "shared/widgets/app_message.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The transfer page over the stand-in service's own warehouses and stock.
class StockTransferStandInTest : public ::testing::Test {
protected:
    // The service has to be started before its address goes into the settings. If that assertion
    // fails, GoogleTest skips the test body but still runs TearDown, where host is then null.
    void SetUp() override
    {
        Translator::instance().load();
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        inventory = std::make_shared<InventoryRepositoryImpl>(client);
        services.products = std::make_shared<ProductRepositoryImpl>(client);
        services.warehouses = std::make_shared<WarehouseRepositoryImpl>(client);
        services.datePicker = std::make_shared<CalendarDatePicker>();
        services.today = [] { return QDate(2026, 1, 10); };
        host = std::make_unique<QWidget>();
        host->resize(1366, 768);
        host->setLayout(new QVBoxLayout);
        host->show();
    }
    void TearDown() override
    {
        // The page goes first, while the stores and the client it was built on still exist.
        host.reset();
        QApplication::processEvents();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Asks the service anew on each call and returns the first row without a variant, or nullopt
    // if the first 20 hold none.
    std::optional<InventoryItem> row(const QString &productId, const QString &warehouseId)
    {
        for (const InventoryItem &item : testing::await(inventory->listInventory(1, 20, warehouseId, QStringList{productId})))
            if (!item.variantId)
                return item;
        return std::nullopt;
    }
    // Counts labels whose whole text equals the argument, so a partial match adds nothing.
    int toastCount(const QString &text) const
    {
        int count = 0;
        for (QWidget *card : AppMessageOverlay::of(AppMessage::anchorFor(host.get()))->toasts())
            for (QLabel *label : card->findChildren<QLabel *>())
                count += label->text() == text ? 1 : 0;
        return count;
    }
    // Edits the first line through its editor and waits until the editor is gone. A failed ASSERT
    // here leaves this helper but not the test that called it.
    void setQuantity(StockTransferPage *page, const QString &quantity)
    {
        page->editItem(0);
        ASSERT_NE(page->itemEditor(), nullptr);
        page->itemEditor()->findChild<QLineEdit *>(QStringLiteral("stockTransferEditorQuantity"))->setText(quantity);
        page->itemEditor()->save();
        ASSERT_TRUE(testing::waitUntil([&] { return page->itemEditor() == nullptr; }));
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<InventoryRepositoryImpl> inventory;
    StockFormServices services;
    std::unique_ptr<QWidget> host;
};

TEST_F(StockTransferStandInTest, ARefusedTransferMovesNothingAndTheSameLinesThenMoveTheStock)
{
    const QString soy = QStringLiteral("p-soy-milk");
    const auto chilled = row(soy, QStringLiteral("wh-cold"));
    const auto mainRow = row(soy, QStringLiteral("wh-main"));
    // binLocation is needed because the page is opened on this row and the last check dereferences
    // it.
    ASSERT_TRUE(chilled && chilled->binLocation && mainRow);
    auto *page = new StockTransferPage(inventory, services, StockTransferArgs{chilled, std::nullopt}, host.get());
    host->layout()->addWidget(page);
    ASSERT_TRUE(testing::waitUntil([&] { return !page->warehousesLoading() && !page->locationsLoading(); }));
    auto *destination = page->findChild<QComboBox *>(QStringLiteral("stockTransferDestination"));
    // findData gives -1 for an id that is not in the list, which would clear the choice, so the
    // warehouses must have loaded by now.
    destination->setCurrentIndex(destination->findData(QStringLiteral("wh-main")));
    auto *submit = page->findChild<QPushButton *>(QStringLiteral("stockTransferSubmit"));

    // One more than the row holds: with 10 in stock, 11 is asked for.
    setQuantity(page, QString::number(chilled->quantity + 1));
    submit->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->cubit().state().isSubmitting && page->cubit().state().submitError; }));
    ASSERT_TRUE(testing::waitUntil([&] { return toastCount(*page->cubit().state().submitError) == 1; }));
    EXPECT_EQ(page->items().size(), 1);
    EXPECT_EQ(row(soy, QStringLiteral("wh-cold"))->quantity, chilled->quantity);
    EXPECT_EQ(row(soy, QStringLiteral("wh-main"))->quantity, mainRow->quantity);

    int transferred = 0;
    // Connected after the refusal, so the count covers the second submit alone.
    QObject::connect(page, &StockTransferPage::transferred, page, [&transferred] { ++transferred; });
    setQuantity(page, QStringLiteral("4"));
    submit->click();
    ASSERT_TRUE(testing::waitUntil([&] { return transferred == 1; }));
    EXPECT_EQ(toastCount(QStringLiteral("Transfer submitted.")), 1);
    // The 4 that leave one warehouse arrive in the other, measured from the figures read before
    // the refusal.
    EXPECT_EQ(row(soy, QStringLiteral("wh-cold"))->quantity, chilled->quantity - 4);
    EXPECT_EQ(row(soy, QStringLiteral("wh-main"))->quantity, mainRow->quantity + 4);
    const auto transfers = service.requestsTo(QStringLiteral("POST"), QStringLiteral("warehouses/transfer-stock"));
    // Two posts mean that the refused attempt reached the service as well, so the page did not
    // stop it.
    ASSERT_EQ(transfers.size(), 2);
    EXPECT_EQ(transfers.last().jsonObject().value(QStringLiteral("location_id")).toString(), *chilled->binLocation);
}

} // namespace
} // namespace zv
