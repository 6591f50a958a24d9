/*
 * Loads the send history and cancels scheduled sends, publishing each stage as a new HistoryState.
 * Both jobs follow one pattern: emit the stage in progress, wait for the repository, turn an
 * exception into text, then emit the outcome from the state as it is by then. A successful cancel
 * ends in a reload, so the list shows the service's own record.
 */
#include "feature/platform_notification/presentation/cubit/history_cubit.h"

#include "core/errors/error_message.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

const QString kHistoryCubitTag = QStringLiteral("[HistoryCubit]");

} // namespace

HistoryCubit::HistoryCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent)
    : Cubit(HistoryState{}, parent), m_repository(std::move(repository))
{
}

Job<> HistoryCubit::load()
{
    HistoryState loading = state().next();
    loading.status = ViewStatus::loading;
    emit(loading);
    // The local copy lives in the coroutine and keeps the repository alive across the wait.
    const auto repository = m_repository;
    std::optional<QString> failure;
    QList<PlatformNotification> items;
    try {
        items = co_await repository->getHistory();
    } catch (const std::exception &e) {
        qInfo().noquote() << kHistoryCubitTag << "load failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    // Starts from the current state, not from `loading`, so changes emitted during the wait are
    // kept. On failure the earlier items stay in place.
    HistoryState done = state().next();
    if (failure) {
        done.status = ViewStatus::failure;
        done.error = failure;
    } else {
        done.status = ViewStatus::success;
        done.items = items;
    }
    emit(done);
}

Job<std::optional<QString>> HistoryCubit::cancel(QString id)
{
    HistoryState canceling = state().next();
    canceling.cancelingId = id;
    emit(canceling);
    const auto repository = m_repository;
    std::optional<QString> failure;
    try {
        co_await repository->cancelScheduled(id);
    } catch (const std::exception &e) {
        qInfo().noquote() << kHistoryCubitTag << "cancel failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    if (failure) {
        // next() also drops cancelingId, so the entry no longer counts as being cancelled.
        HistoryState failed = state().next();
        failed.status = ViewStatus::failure;
        failed.error = failure;
        emit(failed);
        co_return failure;
    }
    // The first state load() emits clears cancelingId. If the reload fails, the state shows it,
    // but the cancel still returns none.
    co_await load();
    co_return std::nullopt;
}

} // namespace zv
