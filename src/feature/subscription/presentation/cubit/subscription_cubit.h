#pragma once

#include "core/utils/job.h"
#include "feature/subscription/data/models/subscription_models.h"
#include "feature/subscription/domain/repositories/subscription_repository.h"
#include "shared/bloc/cubit.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace zv {

// An invoice an upgrade has just made, announced once: `serial` tells one announcement from
// the next even when the service answers the same invoice twice.
struct InvoiceEvent {
    PlanInvoice invoice;
    quint64 serial = 0;
};

// What the subscription page shows. No value equality: every emission is a change.
struct SubscriptionState {
    bool isLoading = false;
    bool isSubmitting = false;
    std::optional<QString> error;
    QList<StorePlanDef> plans;
    std::optional<StoreSubscriptionStatus> status;
    std::optional<InvoiceEvent> justCreatedInvoice;
    quint64 serial = 0;

    bool operator==(const SubscriptionState &other) const { return serial == other.serial; }
};

// Failures become the state's `error`: an AppException's own message, else the generic text.
// An upgrade and a cancellation refuse to start while one of them runs.
class SubscriptionCubit final : public Cubit<SubscriptionState> {
    Q_OBJECT
public:
    explicit SubscriptionCubit(std::shared_ptr<SubscriptionRepository> repository, QObject *parent = nullptr);

    // Reads the plans and the status together.
    Job<> load();
    Job<> requestUpgrade(QString tier, QString interval);
    Job<> cancelAutoRenew();
    void consumeInvoiceEvent();

    static QString failureText(const std::exception &error);

private:
    void apply(SubscriptionState next);

    std::shared_ptr<SubscriptionRepository> m_repository;
    quint64 m_invoiceSerial = 0;
};

} // namespace zv
