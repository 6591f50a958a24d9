/*
 * Gives the stock form tests their common ground: JSON builders for products, warehouses and stock
 * rows, a date picker that only records, and a fixture that joins the real client and repositories
 * to a fake service. SetUp starts the service before anything else that talks to it, because its
 * base URL goes into the client's settings, and the repositories are then built on that client.
 * Widgets under test hang below the host window, where the lookup helpers search, while sent()
 * reads back what reached the service. A derived SetUp has to run this one first, since it
 * registers its answers on the started service.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/services/translator.h"
#include "feature/inventory/data/repositories/inventory_repository_impl.h"
#include "shared/widgets/date_picker.h"
#include "feature/inventory/presentation/widgets/stock_form_services.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "shared/widgets/app_message.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::testing {

// Records what the form asked the calendar for; the test confirms a date itself.
class FakeDatePicker final : public DatePicker {
public:
    // Returns without calling picked, so no date reaches the form until a test invokes onPicked. A
    // later call overwrites the range and the callback; only opened adds up.
    void pick(QWidget *, QDate from, QDate start, QDate to, std::function<void(QDate)> picked) override
    {
        ++opened;
        first = from;
        initial = start;
        last = to;
        onPicked = std::move(picked);
    }
    int opened = 0;
    QDate first, initial, last;
    std::function<void(QDate)> onPicked;
};

inline QJsonObject stockProductJson(const QString &id, const QString &name, QJsonArray inventories = {})
{
    QJsonObject product{{QStringLiteral("_id"), id},
                        {QStringLiteral("name"), name},
                        {QStringLiteral("slug"), id},
                        {QStringLiteral("sku"), QString(QStringLiteral("SKU-") + id)},
                        {QStringLiteral("status"), QStringLiteral("active")},
                        {QStringLiteral("selling_price"), 2.5},
                        {QStringLiteral("store_id"), QStringLiteral("store-1")}};
    // An empty array leaves the key out altogether, so a product built with the default argument
    // has no inventories field rather than an empty list.
    if (!inventories.isEmpty())
        product.insert(QStringLiteral("inventories"), inventories);
    return product;
}

inline QJsonObject stockWarehouseJson(const QString &id, const QString &name)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("code"), QString(QStringLiteral("WH-") + id)},
                       {QStringLiteral("store_id"), QStringLiteral("store-1")}};
}

inline QJsonObject stockRowJson(const QString &productId, const QString &warehouseId, int quantity)
{
    return QJsonObject{{QStringLiteral("_id"), QStringLiteral("row-1")},
                       {QStringLiteral("store_id"), QStringLiteral("store-1")},
                       {QStringLiteral("product_id"), productId},
                       {QStringLiteral("warehouse_id"), warehouseId},
                       {QStringLiteral("quantity"), quantity}};
}

// The real client and repositories against the fake service, and a shown host window.
class StockFormFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        ASSERT_TRUE(service.start());
        // The preferences file lies in the temporary directory, which is removed with the fixture,
        // so values written in one test are gone for the next.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings);
        products = std::make_shared<ProductRepositoryImpl>(client);
        warehouses = std::make_shared<WarehouseRepositoryImpl>(client);
        inventory = std::make_shared<InventoryRepositoryImpl>(client);
        services.products = products;
        services.warehouses = warehouses;
        services.datePicker = datePicker;
        // Reads the member at each call, so a form sees 10 January 2026 whatever the machine's
        // clock says. The lambda holds this and must not outlive the fixture.
        services.today = [this] { return today; };
        host = std::make_unique<QWidget>();
        host->resize(1366, 768);
        host->show();
    }
    void TearDown() override
    {
        // The host goes first because the widgets below it were given these repositories and
        // services; the shared stores are cleared only after its events have run.
        host.reset();
        QApplication::processEvents();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QList<FakeRequest> sent(const char *method, const char *path) const
    {
        return service.requestsTo(QString::fromLatin1(method), QString::fromLatin1(path));
    }
    // The texts of the toasts over the host window, oldest first.
    QStringList toasts() const
    {
        // Each non-empty label of a card becomes its own entry, so one toast with two texts gives
        // two. Empty labels are skipped, which means a lookup of an empty text fails.
        QStringList texts;
        for (QWidget *card : AppMessageOverlay::of(AppMessage::anchorFor(host.get()))->toasts())
            for (QLabel *label : card->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
        return texts;
    }
    bool toastShown(const QString &text) const { return toasts().contains(text); }
    // Gives null when no descendant of the host has this name and type, and a single match
    // otherwise, so two forms alive at once would be confused.
    template <class W> W *find(const QString &name) const { return host->findChild<W *>(name); }
    bool shows(const QString &text) const
    {
        for (QLabel *label : host->findChildren<QLabel *>())
            if (label->text() == text && label->isVisibleTo(host.get()))
                return true;
        return false;
    }

    // Members are destroyed in reverse order, so the directory and the service outlive the client
    // and the repositories built on them.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<ProductRepositoryImpl> products;
    std::shared_ptr<WarehouseRepositoryImpl> warehouses;
    std::shared_ptr<InventoryRepositoryImpl> inventory;
    std::shared_ptr<FakeDatePicker> datePicker = std::make_shared<FakeDatePicker>();
    QDate today{2026, 1, 10};
    StockFormServices services;
    std::unique_ptr<QWidget> host;
};

} // namespace zv::testing
