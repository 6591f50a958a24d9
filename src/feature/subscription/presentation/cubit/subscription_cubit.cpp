/*
 * Feeds the subscription page with the plans on offer, the store's status and the invoice of a
 * fresh upgrade. Each operation first emits a state with its busy flag raised and the old error
 * cleared, then awaits the repository, then emits the outcome with the flag down. The outcome is
 * written onto the state as it stands after the await, so a load and an upgrade that overlap keep
 * each other's fields. An invoice stays in the state until consumeInvoiceEvent() removes it.
 */
#include "feature/subscription/presentation/cubit/subscription_cubit.h"

#include "core/errors/app_exception.h"

#include <exception>

namespace zv {

SubscriptionCubit::SubscriptionCubit(std::shared_ptr<SubscriptionRepository> repository, QObject *parent)
    : Cubit(SubscriptionState{}, parent), m_repository(std::move(repository))
{
}

QString SubscriptionCubit::failureText(const std::exception &error)
{
    if (const auto *app = dynamic_cast<const AppException *>(&error))
        return app->message();
    return QStringLiteral("Something went wrong. Please try again.");
}

void SubscriptionCubit::apply(SubscriptionState next)
{
    // Any serial the caller left in `next` is overwritten. Equality looks at nothing else, so a
    // state emitted without passing here would compare equal to the one before it.
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> SubscriptionCubit::load()
{
    {
        SubscriptionState next = state();
        next.isLoading = true;
        next.error.reset();
        apply(std::move(next));
    }
    const auto repository = m_repository;
    // Both requests are made before either is awaited, so asking for the status does not wait for
    // the answer about the plans.
    auto plansTask = repository->getPlans();
    auto statusTask = repository->getStatus();
    std::optional<QList<StorePlanDef>> plans;
    std::optional<StoreSubscriptionStatus> status;
    std::optional<QString> failure;
    try {
        plans = co_await std::move(plansTask);
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    // The status is awaited even when the plans have failed. If both fail, the text of the plans'
    // failure is the one kept.
    try {
        status = co_await std::move(statusTask);
    } catch (const std::exception &e) {
        if (!failure)
            failure = failureText(e);
    }
    SubscriptionState next = state();
    next.isLoading = false;
    // The two results are taken together or not at all: if only the status fails, the newly read
    // plans are dropped and the earlier plans and status stay. Without a failure both awaits have
    // produced a value, so `plans` can be dereferenced.
    if (failure) {
        next.error = failure;
    } else {
        next.plans = *plans;
        next.status = status;
    }
    apply(std::move(next));
}

Job<> SubscriptionCubit::requestUpgrade(QString tier, QString interval)
{
    if (state().isSubmitting)
        co_return;
    {
        SubscriptionState next = state();
        next.isSubmitting = true;
        next.error.reset();
        apply(std::move(next));
    }
    const auto repository = m_repository;
    std::optional<PlanInvoice> invoice;
    std::optional<StoreSubscriptionStatus> status;
    std::optional<QString> failure;
    // One try covers both steps in order. A failed upgrade skips the status read and leaves
    // `invoice` empty; a failed status read leaves `invoice` set and `failure` filled, so the
    // final state carries both.
    try {
        invoice = co_await repository->requestUpgrade(tier, interval);
        status = co_await repository->getStatus();
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    SubscriptionState next = state();
    next.isSubmitting = false;
    next.error = failure;
    if (status)
        next.status = status;
    // An invoice that was made is shown even when only the reload of the status failed.
    if (invoice)
        next.justCreatedInvoice = InvoiceEvent{*invoice, ++m_invoiceSerial};
    apply(std::move(next));
}

Job<> SubscriptionCubit::cancelAutoRenew()
{
    if (state().isSubmitting)
        co_return;
    {
        SubscriptionState next = state();
        next.isSubmitting = true;
        next.error.reset();
        apply(std::move(next));
    }
    const auto repository = m_repository;
    std::optional<StoreSubscriptionStatus> status;
    std::optional<QString> failure;
    try {
        status = co_await repository->cancelAutoRenew();
    } catch (const std::exception &e) {
        failure = failureText(e);
    }
    SubscriptionState next = state();
    next.isSubmitting = false;
    next.error = failure;
    if (status)
        next.status = status;
    apply(std::move(next));
}

void SubscriptionCubit::consumeInvoiceEvent()
{
    // Later states are copies of this one, so an event left in place would travel along with every
    // emission that follows.
    SubscriptionState next = state();
    next.justCreatedInvoice.reset();
    apply(std::move(next));
}

} // namespace zv
