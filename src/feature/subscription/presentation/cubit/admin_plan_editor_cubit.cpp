/*
 * Keeps the plan list for an editor and carries out its saves and deletes. Each change of state
 * goes through update, which emits a changed copy. A save or delete becomes a request function
 * handed to write, which runs it and then reads the plans again. Failures are caught and kept as
 * text in the state.
 */
#include "feature/subscription/presentation/cubit/admin_plan_editor_cubit.h"

#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"

#include <exception>
#include <functional>

namespace zv {

AdminPlanEditorCubit::AdminPlanEditorCubit(std::shared_ptr<AdminSubscriptionRepository> repository, QObject *parent)
    : Cubit(AdminPlanEditorState{}, parent), m_repository(std::move(repository))
{
}

// The serial must rise with each emit because states are compared by serial alone; without it a
// changed state would equal the old one.
template <class Change> void AdminPlanEditorCubit::update(Change change)
{
    AdminPlanEditorState next = state();
    change(next);
    next.serial = state().serial + 1;
    emit(std::move(next));
}

Job<> AdminPlanEditorCubit::load()
{
    update([](auto &s) {
        s.isLoading = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    std::optional<QList<AdminPlanConfig>> plans;
    std::optional<QString> failure;
    try {
        plans = co_await repository->listPlans();
    } catch (const std::exception &e) {
        failure = AdminSubscriptionDashboardCubit::failureText(e);
    }
    update([&](auto &s) {
        s.isLoading = false;
        s.error = failure;
        if (plans)
            s.plans = *plans;
    });
}

Job<bool> AdminPlanEditorCubit::write(std::function<QCoro::Task<void>()> request)
{
    // A second write while one is running answers false and leaves the state and its error as they
    // are.
    if (state().isSubmitting)
        co_return false;
    update([](auto &s) {
        s.isSubmitting = true;
        s.error.reset();
    });
    const auto repository = m_repository;
    try {
        co_await request();
    } catch (const std::exception &e) {
        const QString failure = AdminSubscriptionDashboardCubit::failureText(e);
        update([&](auto &s) {
            s.isSubmitting = false;
            s.error = failure;
        });
        co_return false;
    }
    // From here the write has succeeded, so a failed reload sets the error but keeps the old plans
    // and the answer true.
    std::optional<QList<AdminPlanConfig>> plans;
    std::optional<QString> failure;
    try {
        plans = co_await repository->listPlans();
    } catch (const std::exception &e) {
        failure = AdminSubscriptionDashboardCubit::failureText(e);
    }
    update([&](auto &s) {
        s.isSubmitting = false;
        s.error = failure;
        if (plans)
            s.plans = *plans;
    });
    co_return true;
}

Job<bool> AdminPlanEditorCubit::savePlan(json::OrderedObject body, std::optional<QString> id)
{
    // The lambdas copy what they use because this function is no coroutine: its locals are gone
    // once it has returned the job.
    const auto repository = m_repository;
    if (id)
        return write([repository, id = *id, body] { return repository->updatePlan(id, body); });
    return write([repository, body] { return repository->createPlan(body); });
}

Job<bool> AdminPlanEditorCubit::deletePlan(QString id)
{
    const auto repository = m_repository;
    return write([repository, id] { return repository->deletePlan(id); });
}

} // namespace zv
