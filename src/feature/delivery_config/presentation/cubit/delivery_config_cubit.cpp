/*
 * Runs the loading and saving of the delivery document and publishes each step as a state. Both
 * jobs emit a busy state, await the repository, then emit either loaded with the new document or
 * error with a message. Exceptions end here, so callers look at the state or at the result of
 * save().
 */
#include "feature/delivery_config/presentation/cubit/delivery_config_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/ordered_json.h"
#include "feature/delivery_config/domain/repositories/delivery_config_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

DeliveryConfigState DeliveryConfigState::copyWith(DeliveryConfigStatus nextStatus,
                                                  std::optional<QJsonObject> nextConfig,
                                                  std::optional<QString> nextError) const
{
    DeliveryConfigState next;
    next.status = nextStatus;
    // Keeping the old document means a busy or failed state still carries the last good one.
    next.config = nextConfig ? *nextConfig : config;
    next.error = std::move(nextError);
    return next;
}

DeliveryConfigCubit::DeliveryConfigCubit(std::shared_ptr<DeliveryConfigRepository> repository, QObject *parent)
    : Cubit(DeliveryConfigState{}, parent), m_repository(std::move(repository))
{
}

Job<> DeliveryConfigCubit::load()
{
    emit(state().copyWith(DeliveryConfigStatus::loading));
    // The local shared pointer keeps the repository alive until the request has finished.
    const auto repository = m_repository;
    try {
        const QJsonObject config = co_await repository->getConfig(QStringLiteral("KH"), QStringLiteral("mobile"));
        emit(state().copyWith(DeliveryConfigStatus::loaded, config));
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[DeliveryConfig]") << "load failed:" << QString::fromUtf8(e.what());
        emit(state().copyWith(DeliveryConfigStatus::error, std::nullopt, errorMessage(e)));
    }
}

Job<bool> DeliveryConfigCubit::save(json::OrderedObject document)
{
    emit(state().copyWith(DeliveryConfigStatus::saving));
    const auto repository = m_repository;
    try {
        const QJsonObject saved = co_await repository->upsertConfig(std::move(document));
        // The state takes what the repository returned, which may differ from what was sent.
        emit(state().copyWith(DeliveryConfigStatus::loaded, saved));
        co_return true;
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[DeliveryConfig]") << "save failed:" << QString::fromUtf8(e.what());
        // The error is emitted before false is returned, so a caller can read the message from
        // state() at once.
        emit(state().copyWith(DeliveryConfigStatus::error, std::nullopt, errorMessage(e)));
    }
    co_return false;
}

} // namespace zv
