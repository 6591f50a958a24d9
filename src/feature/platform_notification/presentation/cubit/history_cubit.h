#pragma once

#include "feature/platform_notification/data/models/platform_notification_models.h"
#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

class PlatformNotificationRepository;

struct HistoryState {
    ViewStatus status = ViewStatus::initial;
    QList<PlatformNotification> items;
    std::optional<QString> error;
    std::optional<QString> cancelingId;

    // A copy that keeps the status and the list and drops the failure and the cancel in flight.
    HistoryState next() const { return HistoryState{status, items, std::nullopt, std::nullopt}; }
    bool operator==(const HistoryState &) const = default;
};

// The send history and the cancel of a scheduled send.
class HistoryCubit final : public Cubit<HistoryState> {
    Q_OBJECT
public:
    explicit HistoryCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent = nullptr);

    Job<> load();
    // None once cancelled (and reloaded), else the failure's text.
    Job<std::optional<QString>> cancel(QString id);

private:
    std::shared_ptr<PlatformNotificationRepository> m_repository;
};

} // namespace zv
