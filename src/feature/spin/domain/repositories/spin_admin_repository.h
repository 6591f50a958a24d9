#pragma once

#include "core/utils/ordered_json.h"
#include "feature/spin/data/models/spin_admin_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// The administrators' spin-wheel endpoints. Stateless; every failure reaches the caller.
class SpinAdminRepository {
public:
    virtual ~SpinAdminRepository() = default;

    virtual QCoro::Task<QList<SpinGameSummary>> listGames() = 0;
    virtual QCoro::Task<SpinGameDetail> createGame(json::OrderedObject body) = 0;
    virtual QCoro::Task<SpinGameDetail> getGame(QString id) = 0;
    virtual QCoro::Task<SpinGameDetail> updateGame(QString id, json::OrderedObject body) = 0;
    virtual QCoro::Task<> deleteGame(QString id) = 0;
    virtual QCoro::Task<SpinGameDetail> activateGame(QString id, bool isActive) = 0;
    // The body is sent with "game_id" added; the caller's object stays as it was.
    virtual QCoro::Task<SpinItemData> addItem(QString gameId, json::OrderedObject body) = 0;
    virtual QCoro::Task<SpinItemData> updateItem(QString itemId, json::OrderedObject body) = 0;
    virtual QCoro::Task<> deleteItem(QString itemId) = 0;
    virtual QCoro::Task<SpinGameDetail> reorderItems(QString gameId, QStringList itemIds) = 0;
    virtual QCoro::Task<SpinStats> getStats(std::optional<QString> gameId = std::nullopt) = 0;
    // Sends the picture at the path as a JPEG of quality 85 to the "spin" folder.
    virtual QCoro::Task<SpinUploadedImage> uploadItemImage(QString filePath) = 0;
};

} // namespace zv
