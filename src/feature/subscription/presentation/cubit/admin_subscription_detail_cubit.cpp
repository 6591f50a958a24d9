/*
 * Keeps one store's subscription detail as observable state and runs the administrators' manual
 * controls on it. load() reads the detail, while each control wraps a repository call in a closure
 * and hands it to run(), which lets one through at a time and stores the detail it returns. Both
 * publish through update(), which edits a copy of the current state and emits it. Failures are
 * turned into text by the dashboard cubit's failureText() and kept in the state's error.
 */
#include "feature/subscription/presentation/cubit/admin_subscription_detail_cubit.h"

#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"

#include <exception>

namespace zv {

AdminSubscriptionDetailCubit::AdminSubscriptionDetailCubit(std::shared_ptr<AdminSubscriptionRepository> repository, QString storeId,
                                                           QObject *parent)
    : Cubit(AdminSubscriptionDetailState{}, parent), m_repository(std::move(repository)), m_storeId(std::move(storeId))
{
}

template <class Change> void AdminSubscriptionDetailCubit::update(Change change)
{
    // The copy is taken from the state as it is now, not as it was before an await, so a load and
    // a control that overlap keep each other's fields. Equality compares the serial alone, so it
    // has to rise with every emission.
    AdminSubscriptionDetailState next = state();
    change(next);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> AdminSubscriptionDetailCubit::load()
{
    update([](auto &s) {
        s.isLoading = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    std::optional<AdminSubscriptionDetail> detail;
    std::optional<QString> failure;
    try {
        detail = co_await repository->getDetail(m_storeId);
    } catch (const std::exception &e) {
        failure = AdminSubscriptionDashboardCubit::failureText(e);
    }
    // After a failure the detail read earlier stays in place beside the error text.
    update([&](auto &s) {
        s.isLoading = false;
        s.error = failure;
        if (detail)
            s.detail = detail;
    });
}

// The closure is a by-value parameter, so it and the id, reason or note it captured live in this
// coroutine's frame for as long as the request is awaited.
Job<bool> AdminSubscriptionDetailCubit::run(std::function<QCoro::Task<AdminSubscriptionDetail>()> request)
{
    // A refused second control returns false and leaves the running one's state and error alone.
    if (state().isSubmitting)
        co_return false;
    update([](auto &s) {
        s.isSubmitting = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    const QString storeId = m_storeId;
    std::optional<AdminSubscriptionDetail> detail;
    std::optional<QString> failure;
    bool done = false;
    bool reread = false;
    try {
        detail = co_await request();
        done = true;
    } catch (const std::exception &e) {
        if (dynamic_cast<const AnswerWithoutData *>(&e)) {
            // Set before the reread, so the caller gets true even if that reread fails and leaves
            // an error text.
            done = true;
            reread = true;
        } else {
            failure = AdminSubscriptionDashboardCubit::failureText(e);
        }
    }
    // co_await is not allowed inside a catch handler, so the handler only raises a flag and the
    // second request is made here.
    if (reread) {
        try {
            detail = co_await repository->getDetail(storeId);
        } catch (const std::exception &e) {
            failure = AdminSubscriptionDashboardCubit::failureText(e);
        }
    }
    update([&](auto &s) {
        s.isSubmitting = false;
        s.error = failure;
        if (detail)
            s.detail = detail;
    });
    co_return done;
}

Job<bool> AdminSubscriptionDetailCubit::cancelAutoRenew()
{
    const auto repository = m_repository;
    const QString id = m_storeId;
    return run([repository, id] { return repository->cancelAutoRenew(id); });
}

Job<bool> AdminSubscriptionDetailCubit::suspend(QString reason)
{
    const auto repository = m_repository;
    const QString id = m_storeId;
    return run([repository, id, reason] { return repository->suspend(id, reason); });
}

Job<bool> AdminSubscriptionDetailCubit::resume()
{
    const auto repository = m_repository;
    const QString id = m_storeId;
    return run([repository, id] { return repository->resume(id); });
}

Job<bool> AdminSubscriptionDetailCubit::extend(qint64 days, std::optional<QString> note)
{
    const auto repository = m_repository;
    const QString id = m_storeId;
    return run([repository, id, days, note] { return repository->extend(id, days, note); });
}

Job<bool> AdminSubscriptionDetailCubit::setTier(QString tier, QString interval, std::optional<QString> note)
{
    const auto repository = m_repository;
    const QString id = m_storeId;
    return run([repository, id, tier, interval, note] { return repository->setTier(id, tier, interval, note); });
}

} // namespace zv
