/*
 * Drives the configuration screen's state through loading, saving, loaded and error. Loads and
 * saves run through the same request slot, so a newer one replaces the one in progress. Both end
 * by storing the record, the app it belongs to and a raised generation number. Failures become an
 * error state with a message and are not thrown to the caller.
 */
#include "feature/app_config/presentation/cubit/app_config_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/ordered_json.h"
#include "feature/app_config/domain/repositories/app_config_repository.h"

#include <QJsonObject>

namespace zv {

AppConfigCubit::AppConfigCubit(std::shared_ptr<AppConfigRepository> repository, QObject *parent)
    : Cubit<AppConfigState>(AppConfigState{}, parent), m_repository(std::move(repository))
{
}

Job<> AppConfigCubit::load(std::optional<QString> appType)
{
    const QString target = appType.value_or(state().appType);
    AppConfigState next = state().copyWith(AppConfigStatus::loading);
    next.appType = target;
    emit(next);
    try {
        const QJsonObject record = co_await m_requests.start(m_repository->getConfig(target));
        // Built from the state as it is after the wait, not from the copy made before the request.
        AppConfigState loaded = state().copyWith(AppConfigStatus::loaded);
        loaded.config = record;
        loaded.configAppType = target;
        // Rises with each stored record, so a reload that brings equal content can still be told
        // apart.
        ++loaded.recordGeneration;
        emit(loaded);
    } catch (const std::exception &e) {
        emit(state().copyWith(AppConfigStatus::error, errorMessage(e)));
    } catch (...) {
        emit(state().copyWith(AppConfigStatus::error, errorMessage(std::current_exception())));
    }
}

Job<bool> AppConfigCubit::save(json::OrderedObject body)
{
    if (!state().canSave())
        co_return false;
    // Taken before the wait, so the record read back belongs to the app selected when the save
    // began.
    const QString target = state().appType;
    emit(state().copyWith(AppConfigStatus::saving));
    // Both requests go out even when a newer load replaces this save; only the answer is dropped.
    const auto writeThenRead = [](std::shared_ptr<AppConfigRepository> repository, json::OrderedObject record,
                                  QString app) -> QCoro::Task<QJsonObject> {
        // What this coroutine uses arrives as parameters, which live in its own frame and not in
        // the save that started it. A write that throws skips the read.
        co_await repository->upsertConfig(std::move(record));
        co_return co_await repository->getConfig(app);
    };
    std::optional<QString> failure;
    try {
        const QJsonObject record = co_await m_requests.start(writeThenRead(m_repository, std::move(body), target));
        AppConfigState loaded = state().copyWith(AppConfigStatus::loaded);
        loaded.config = record;
        loaded.configAppType = target;
        ++loaded.recordGeneration;
        emit(loaded);
        co_return true;
    } catch (const std::exception &e) {
        // A failed read-back also ends here, so false does not prove that nothing was written.
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    emit(state().copyWith(AppConfigStatus::error, failure));
    co_return false;
}

} // namespace zv
