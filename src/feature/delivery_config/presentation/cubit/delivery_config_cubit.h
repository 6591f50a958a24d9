#pragma once

#include "core/utils/job.h"
#include "shared/bloc/cubit.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace zv::json {
class OrderedObject;
}

namespace zv {

class DeliveryConfigRepository;

enum class DeliveryConfigStatus { initial, loading, loaded, saving, error };

struct DeliveryConfigState {
    DeliveryConfigStatus status = DeliveryConfigStatus::initial;
    QJsonObject config; // the document last loaded or saved
    std::optional<QString> error;

    // A config left out keeps the current one; an error left out is cleared.
    DeliveryConfigState copyWith(DeliveryConfigStatus nextStatus, std::optional<QJsonObject> nextConfig = std::nullopt,
                                 std::optional<QString> nextError = std::nullopt) const;
    bool operator==(const DeliveryConfigState &) const = default;
};

// The document of the mobile platform in Cambodia, loaded and saved. Nothing fails towards
// the caller: failures become the error state.
class DeliveryConfigCubit final : public Cubit<DeliveryConfigState> {
    Q_OBJECT
public:
    explicit DeliveryConfigCubit(std::shared_ptr<DeliveryConfigRepository> repository, QObject *parent = nullptr);

    Job<> load();
    // True when the service took the document.
    Job<bool> save(json::OrderedObject document);

    const std::shared_ptr<DeliveryConfigRepository> &repository() const { return m_repository; }

private:
    std::shared_ptr<DeliveryConfigRepository> m_repository;
};

} // namespace zv
