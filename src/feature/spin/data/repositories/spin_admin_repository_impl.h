#pragma once

#include "core/network/device_id_options.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"

#include <memory>

namespace zv {

class ApiClient;

// Every request, the picture upload included, carries "X-Device-Id"; without an id a call fails
// before anything is sent. Ids travel as one encoded path segment each.
class SpinAdminRepositoryImpl final : public SpinAdminRepository {
public:
    explicit SpinAdminRepositoryImpl(std::shared_ptr<ApiClient> client, DeviceIdSource deviceId = processDeviceId());

    QCoro::Task<QList<SpinGameSummary>> listGames() override;
    QCoro::Task<SpinGameDetail> createGame(json::OrderedObject body) override;
    QCoro::Task<SpinGameDetail> getGame(QString id) override;
    QCoro::Task<SpinGameDetail> updateGame(QString id, json::OrderedObject body) override;
    QCoro::Task<> deleteGame(QString id) override;
    QCoro::Task<SpinGameDetail> activateGame(QString id, bool isActive) override;
    QCoro::Task<SpinItemData> addItem(QString gameId, json::OrderedObject body) override;
    QCoro::Task<SpinItemData> updateItem(QString itemId, json::OrderedObject body) override;
    QCoro::Task<> deleteItem(QString itemId) override;
    QCoro::Task<SpinGameDetail> reorderItems(QString gameId, QStringList itemIds) override;
    QCoro::Task<SpinStats> getStats(std::optional<QString> gameId = std::nullopt) override;
    QCoro::Task<SpinUploadedImage> uploadItemImage(QString filePath) override;

private:
    std::shared_ptr<ApiClient> m_client;
    DeviceIdSource m_deviceId;
};

} // namespace zv
