#pragma once

#include "core/utils/json_read.h"
#include "core/utils/value_hash.h"

#include <QDebug>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace zv {

// The paging block of a list answer. Each field accepts the names the service has used
// over time; the page count is computed from total and limit when the answer leaves it out.
struct ApiMeta {
    int page = 1;
    int limit = 0;
    int total = 0;
    int totalPages = 0;

    // Reads "page"/"current_page", "limit"/"page_size"/"per_page", "total"/"total_count" and
    // "total_pages"/"totalPages"/"page_count" (first non-null wins). Numbers are truncated;
    // a value that is not a number, or one outside the int range, throws json::JsonReadError.
    static ApiMeta fromJson(const QJsonObject &json);
    // {"page", "limit", "total", "total_pages"}.
    QJsonObject toJson() const;
    QString toString() const;

    bool operator==(const ApiMeta &) const = default;
};

size_t qHash(const ApiMeta &meta, size_t seed = 0);
QDebug operator<<(QDebug debug, const ApiMeta &meta);

namespace detail {
template <class T> QString describeValue(const T &value)
{
    if constexpr (!std::is_same_v<T, QJsonValue> && requires { QString(value.toString()); }) {
        return QString(value.toString());
    } else {
        QString out{};
        QDebug(&out).nospace().noquote() << value;
        return out;
    }
}
QString describeOptionalText(const std::optional<QString> &text);
} // namespace detail

// The envelope of every answer of the REST service: {"success", "message", "error", "data",
// "meta"}. The ApiClient builds it from each answer (or directly, with success true, for answers
// that carry no "success"); repositories read data and meta.
template <class T> struct ApiResponse {
    bool success = false;
    std::optional<QString> message{};
    std::optional<QString> error{};
    std::optional<T> data{};
    std::optional<ApiMeta> meta{};

    // Reads an envelope. "success" must be a boolean, "message" and "error" text or null, and
    // "meta" an object or null; otherwise json::JsonReadError. A null or missing "data" leaves
    // data empty without calling `convert`; otherwise data is convert(value), which may throw.
    template <class Convert> static ApiResponse fromJson(const QJsonObject &json, Convert &&convert)
    {
        ApiResponse out;
        const QJsonValue success = json.value(QLatin1String("success"));
        if (!success.isBool())
            throw json::JsonReadError("field \"success\" must be a boolean");
        out.success = success.toBool();
        out.message = json::strictString(json, "message");
        out.error = json::strictString(json, "error");
        const QJsonValue data = json.value(QLatin1String("data"));
        if (!data.isUndefined() && !data.isNull())
            out.data = std::forward<Convert>(convert)(data);
        const QJsonValue meta = json.value(QLatin1String("meta"));
        if (!meta.isUndefined() && !meta.isNull()) {
            if (!meta.isObject())
                throw json::JsonReadError("field \"meta\" must be an object");
            out.meta = ApiMeta::fromJson(meta.toObject());
        }
        return out;
    }

    bool operator==(const ApiResponse &) const = default;

    // "ApiResponse<T>(success: ..., message: ..., error: ..., data: ..., meta: ...)".
    QString toString() const
    {
        const QString dataText = data ? detail::describeValue(*data) : QStringLiteral("null");
        const QString metaText = meta ? meta->toString() : QStringLiteral("null");
        return QString(u"ApiResponse<" % QString::fromLatin1(QMetaType::fromType<T>().name())
                       % u">(success: " % QString(success ? QStringLiteral("true") : QStringLiteral("false"))
                       % u", message: " % detail::describeOptionalText(message)
                       % u", error: " % detail::describeOptionalText(error)
                       % u", data: " % dataText % u", meta: " % metaText % u')');
    }
};

template <class T> size_t qHash(const ApiResponse<T> &response, size_t seed = 0)
{
    return qHashMulti(seed, response.success, qHashOptional(response.message),
                      qHashOptional(response.error), qHashOptional(response.data),
                      qHashOptional(response.meta));
}

template <class T> QDebug operator<<(QDebug debug, const ApiResponse<T> &response)
{
    QDebugStateSaver saver(debug);
    debug.noquote().nospace() << response.toString();
    return debug;
}

} // namespace zv
