#pragma once

#include "core/network/api_response.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace zv {

struct PickedFile;

// The paths, picked files and answer readers that the product repository's files share.
namespace product_repo {

inline const QString kProducts = QStringLiteral("products/");

bool present(const QJsonValue &v);
// The value as text (a number in its decimal form), or none when absent or null.
std::optional<QString> textOf(const QJsonValue &v);
QString textOr(const QJsonObject &o, const char *key, const QString &fallback = {});
// The answer's data as an object, or its inner "data" object when it has one.
QJsonObject innerObject(const std::optional<QJsonValue> &data);
QJsonObject answerObject(const std::optional<QJsonValue> &data);
QJsonValue required(const ApiResponse<QJsonValue> &response, const char *operation);
QByteArray contentTypeFor(const QString &fileName);
QByteArray readWhole(const PickedFile &file);
QString variantPath(const QString &productId, const QString &variantId);

} // namespace product_repo

} // namespace zv
