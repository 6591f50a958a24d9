#pragma once

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

namespace zv {

namespace json {
class OrderedObject;
}

// The configuration record of one of the marketplace's mobile apps ("customer" or "seller"),
// a plain JSON object. Failures are members of the AppException family.
class AppConfigRepository {
public:
    virtual ~AppConfigRepository() = default;
    // The record of `appType`; an answer without data is an empty record.
    virtual QCoro::Task<QJsonObject> getConfig(QString appType) = 0;
    // Writes the record; the answer is not read.
    virtual QCoro::Task<> upsertConfig(json::OrderedObject body) = 0;
};

} // namespace zv
