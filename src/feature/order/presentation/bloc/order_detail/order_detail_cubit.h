#pragma once

#include "core/utils/job.h"
#include "feature/order/domain/entities/order_entities.h"
#include "shared/bloc/cubit.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace zv {

class ChangeFollower;
struct RecordChange;

class OrderRepository;

enum class OrderDetailPhase { initial, loading, loaded, error };

// One order on the detail page. Every emission is a state of its own (the serial differs),
// so a toast carried by a loaded state is shown once, when that state arrives.
struct OrderDetailState {
    OrderDetailPhase phase = OrderDetailPhase::initial;
    SaleOrderEntity order;                    // loaded
    bool isProcessing = false;                // loaded: an action call runs
    std::optional<QString> actionError;       // loaded: the last action's failure
    std::optional<QString> successMessageKey; // loaded: the toast of the last action
    QString message;                          // error: why the load failed
    quint64 serial = 0;
    bool operator==(const OrderDetailState &) const = default;
};

class OrderDetailCubit final : public Cubit<OrderDetailState> {
    Q_OBJECT
public:
    explicit OrderDetailCubit(std::shared_ptr<OrderRepository> repository, QObject *parent = nullptr);

    Job<> loadOrder(QString orderId);
    // Loads the last order again; nothing before a first load.
    Job<> retry();

    // Action calls: each does nothing unless an order is loaded and no other call runs, so a
    // second press while one runs sends nothing.
    Job<> confirmOrder(QString orderId);
    Job<> updateStatus(QString orderId, SaleOrderStatus target,
                               std::optional<QStringList> shippingImages = std::nullopt);
    Job<> cancelOrder(QString orderId, QString reason);
    Job<> markPrinted(QString orderId);

    // Whether a change made elsewhere is still being taken (tests wait on it).
    bool followingChange() const;

private:
    Job<> takeChanges(QList<RecordChange> changes);
    enum class Follow { reload, refetch };
    template <class Call> Job<> runAction(QString orderId, Call call, Follow follow, std::optional<QString> successKey);
    void emitState(OrderDetailState next);

    std::shared_ptr<OrderRepository> m_repository;
    std::optional<QString> m_lastId;
    quint64 m_serial = 0;
    ChangeFollower *m_changes = nullptr;
};

} // namespace zv
