#include "feature/app_config/presentation/cubit/app_config_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/ordered_json.h"
#include "feature/app_config/domain/repositories/app_config_repository.h"

#include <QPointer>

namespace zv {

AppConfigCubit::AppConfigCubit(std::shared_ptr<AppConfigRepository> repository, QObject *parent)
    : Cubit<AppConfigState>(AppConfigState{}, parent), m_repository(std::move(repository))
{
}

QCoro::Task<> AppConfigCubit::load(std::optional<QString> appType)
{
    const QString target = appType.value_or(state().appType);
    const int request = ++m_request;
    AppConfigState next = state().copyWith(AppConfigStatus::loading);
    next.appType = target;
    emit(next);
    QPointer<AppConfigCubit> self(this);
    try {
        const QJsonObject record = co_await m_repository->getConfig(target);
        if (!self || request != m_request)
            co_return;
        AppConfigState loaded = state().copyWith(AppConfigStatus::loaded);
        loaded.config = record;
        loaded.configAppType = target;
        ++loaded.recordGeneration;
        emit(loaded);
    } catch (const std::exception &e) {
        if (self && request == m_request)
            emit(state().copyWith(AppConfigStatus::error, errorMessage(e)));
    } catch (...) {
        if (self && request == m_request)
            emit(state().copyWith(AppConfigStatus::error, errorMessage(std::current_exception())));
    }
}

QCoro::Task<bool> AppConfigCubit::save(json::OrderedObject body)
{
    if (!state().canSave())
        co_return false;
    const int request = ++m_request;
    const QString target = state().appType;
    emit(state().copyWith(AppConfigStatus::saving));
    QPointer<AppConfigCubit> self(this);
    std::optional<QString> failure;
    try {
        co_await m_repository->upsertConfig(std::move(body));
        const QJsonObject record = co_await m_repository->getConfig(target);
        if (!self || request != m_request)
            co_return false;
        AppConfigState loaded = state().copyWith(AppConfigStatus::loaded);
        loaded.config = record;
        loaded.configAppType = target;
        ++loaded.recordGeneration;
        emit(loaded);
        co_return true;
    } catch (const std::exception &e) {
        failure = errorMessage(e);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (self && request == m_request)
        emit(state().copyWith(AppConfigStatus::error, failure));
    co_return false;
}

} // namespace zv
