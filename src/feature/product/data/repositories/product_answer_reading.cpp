/*
 * Reads backend answers and picked files for the product repository. Most readers accept a thin
 * answer: missing or wrong-kind data becomes an empty object, a fallback text or no value. The
 * exceptions are required and readWhole, which throw std::runtime_error, so their callers need a
 * handler.
 */
#include "feature/product/data/repositories/product_answer_reading.h"

#include "core/network/api_client.h"
#include "core/utils/media_types.h"
#include "feature/product/domain/repositories/product_repository.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <stdexcept>

namespace zv::product_repo {

bool present(const QJsonValue &v)
{
    return !v.isUndefined() && !v.isNull();
}

std::optional<QString> textOf(const QJsonValue &v)
{
    if (!present(v))
        return std::nullopt;
    if (v.isString())
        return v.toString();
    // Uses the fewest digits that read back as the same double, so a numeric id 42 becomes "42".
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    // Only an object can reach this line.
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

QString textOr(const QJsonObject &o, const char *key, const QString &fallback)
{
    // The fallback replaces an absent or null value, but an empty string in the answer is kept.
    return textOf(o.value(QLatin1String(key))).value_or(fallback);
}

QJsonObject innerObject(const std::optional<QJsonValue> &data)
{
    const QJsonObject outer = data && data->isObject() ? data->toObject() : QJsonObject();
    const QJsonValue inner = outer.value(QLatin1String("data"));
    // {"data": {"id": 1}} gives {"id": 1}; when "data" is missing or is a list, the outer object
    // is returned whole.
    return inner.isObject() ? inner.toObject() : outer;
}

QJsonObject answerObject(const std::optional<QJsonValue> &data)
{
    return data && data->isObject() ? data->toObject() : QJsonObject();
}

QJsonValue required(const ApiResponse<QJsonValue> &response, const char *operation)
{
    // Two cases fail here: no data at all, and data that is a JSON null.
    if (!response.data || !present(*response.data))
        throw std::runtime_error(std::string(operation) + ": the answer carried no data");
    return *response.data;
}

QByteArray contentTypeFor(const QString &fileName)
{
    return media::contentTypeOf(fileName);
}

QByteArray readWhole(const PickedFile &file)
{
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot read the picked file " + file.name.toStdString());
    return f.readAll();
}

QString variantPath(const QString &productId, const QString &variantId)
{
    // kProducts already ends in a slash, so none is added before the product id.
    return kProducts + ApiClient::segment(productId) + QStringLiteral("/variants/") + ApiClient::segment(variantId);
}

} // namespace zv::product_repo
