/*
 * Carries the unit calls to the service through the shared ApiClient and turns its answers into
 * Unit entities by way of UnitModel. Each write runs in a fixed order: send the request, announce
 * the change, then return, so a request that throws announces nothing. No state is kept between
 * calls.
 */
#include "feature/uom/data/repositories/uom_repository_impl.h"

#include "core/services/change_notice.h"
#include "core/network/api_client.h"
#include "feature/uom/data/models/unit_model.h"

#include <stdexcept>

namespace zv {

namespace {

// An answer without a unit fails outside the client's family: the holder shows the generic text.
Unit unitFromAnswer(const ApiResponse<QJsonValue> &response)
{
    // Checked first because toObject() on a value that is not an object gives an empty one, losing
    // the difference.
    if (!response.data || !response.data->isObject())
        throw std::runtime_error("the answer holds no unit");
    return UnitModel::fromJson(response.data->toObject()).toEntity();
}

} // namespace

UomRepositoryImpl::UomRepositoryImpl(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<Unit>> UomRepositoryImpl::getUnits()
{
    const FromJson<QList<Unit>> read = [](const QJsonValue &data) { return unitsFromData(data); };
    const QueryItems query{{QStringLiteral("include_global"), QStringLiteral("true")}};
    const auto response = co_await m_client->getOrdered<QList<Unit>>(QStringLiteral("units"), query, read);
    // An answer without data reads as an empty list, not as a failure.
    co_return response.data.value_or(QList<Unit>());
}

QCoro::Task<Unit> UomRepositoryImpl::createUnit(json::OrderedObject body)
{
    const auto response = co_await m_client->post(QStringLiteral("units"), RequestBody(body));
    // Announced before the answer is read: the unit exists by now, even if unitFromAnswer throws.
    announceChange(RecordKind::unit, {}, ChangeType::created, {});
    co_return unitFromAnswer(response);
}

QCoro::Task<Unit> UomRepositoryImpl::updateUnit(QString id, json::OrderedObject body)
{
    const QString path = QStringLiteral("units/") + ApiClient::segment(id);
    const auto response = co_await m_client->put(path, RequestBody(body));
    announceChange(RecordKind::unit, id, ChangeType::updated, {});
    co_return unitFromAnswer(response);
}

QCoro::Task<void> UomRepositoryImpl::deleteUnit(QString id)
{
    const QString path = QStringLiteral("units/") + ApiClient::segment(id);
    co_await m_client->del(path);
    announceChange(RecordKind::unit, id, ChangeType::removed, {});
}

} // namespace zv
