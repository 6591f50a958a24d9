/*
 * Gives the delivery tests two ways to get a repository. One fixture runs the real implementation
 * against a fake HTTP service, for checking requests and how answers are read. The in-memory
 * repository skips the network, records what it is asked and can hold an answer back behind a gate
 * until the test opens it. Holding an answer lets a test close or destroy the caller while a call
 * is still under way.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/delivery_config/data/repositories/delivery_config_repository_impl.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

class DeliveryServiceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // Both stores are shared across the process, so each test installs its own, with
        // preferences in a temporary directory and secrets in memory. TearDown takes them out
        // again.
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_shared<DeliveryConfigRepositoryImpl>(
            std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    void TearDown() override
    {
        // The repository, with the client and auth service it was built on, is released while the
        // shared stores are still in place.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
public:
    // Public and static so that tests outside this fixture can build address rows too.
    static QJsonObject area(const char *id, const char *en, const char *km)
    {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("name_en"), QString::fromUtf8(en)},
                           {QStringLiteral("name_km"), QString::fromUtf8(km)}};
    }

protected:
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<DeliveryConfigRepositoryImpl> repo;
};

} // namespace zv::testing

#include "feature/delivery_config/domain/repositories/delivery_config_repository.h"
#include "core/utils/ordered_json.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QObject>

#include <stdexcept>

namespace zv::testing {

// A one-way latch: once opened it stays open for later callers. The flag is set before the signal,
// so a caller arriving during the signal passes instead of waiting for one that won't come again.
class DeliveryGate final : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    void open()
    {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A null gate lets the call through at once. The pointer is taken by value, so the coroutine keeps
// the gate alive while it waits.
inline QCoro::Task<void> passDeliveryGate(std::shared_ptr<DeliveryGate> gate)
{
    if (gate && !gate->isOpen)
        co_await qCoro(gate.get(), &DeliveryGate::opened);
}

// The configuration and the address lists in memory; address answers (by province or district)
// and document answers can be held back, and `answers` counts the calls that have answered.
class MemoryDeliveryRepository final : public DeliveryConfigRepository {
public:
    QJsonObject config;
    bool failLoad = false;
    bool failSave = false;
    // Each document as sent, including those whose save then fails.
    QList<QByteArray> saved;
    QHash<QString, QList<KhArea>> districts;
    QHash<QString, QList<KhArea>> communes;
    QStringList districtAsks;
    QStringList communeAsks;
    QHash<QString, std::shared_ptr<DeliveryGate>> gates; // by province or district id
    std::shared_ptr<DeliveryGate> documentGate;
    int answers = 0;

    QCoro::Task<QJsonObject> getConfig(QString, QString) override
    {
        co_await passDeliveryGate(documentGate);
        // Counted before the throw, so a failed call counts as answered too.
        ++answers;
        if (failLoad)
            throw std::runtime_error("load failed");
        co_return QJsonObject(config); // a copy: a named member would be moved out
    }
    QCoro::Task<QJsonObject> upsertConfig(json::OrderedObject document) override
    {
        // Recorded before the gate, so a test can see what was sent while the answer is still held
        // back.
        saved.append(document.toJson());
        co_await passDeliveryGate(documentGate);
        ++answers;
        if (failSave)
            throw std::runtime_error("save failed");
        co_return document.toObject();
    }
    QCoro::Task<QList<KhArea>> getDistricts(QString provinceId) override
    {
        districtAsks.append(provinceId);
        // An id without an entry gives a null gate, so that call answers without waiting.
        co_await passDeliveryGate(gates.value(provinceId));
        ++answers;
        co_return districts.value(provinceId);
    }
    QCoro::Task<QList<KhArea>> getCommunes(QString districtId) override
    {
        communeAsks.append(districtId);
        co_await passDeliveryGate(gates.value(districtId));
        ++answers;
        co_return communes.value(districtId);
    }
};

inline KhArea deliveryArea(const char *id, const char *en, const char *km = "")
{
    return KhArea{QString::fromLatin1(id), QString::fromUtf8(en), QString::fromUtf8(km)};
}

} // namespace zv::testing
