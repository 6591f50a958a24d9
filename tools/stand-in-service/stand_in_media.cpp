/*
 * Walks a JSON value recursively and puts an origin in front of strings that start with one of two
 * path prefixes, leaving object keys and other values as they are.
 */
#include "stand_in_media.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv::standin {

QJsonValue withOwnOrigin(const QJsonValue &value, const QString &origin)
{
    if (value.isString()) {
        const QString text = value.toString();
        const bool own = text.startsWith(QLatin1String("/media/")) || text.startsWith(QLatin1String("/pages/"));
        return own ? QJsonValue(QString(origin + text)) : value;
    }
    if (value.isArray()) {
        QJsonArray out = value.toArray();
        // Qt's JSON containers are implicitly shared, so these writes change the copy, not the
        // caller's value.
        for (qsizetype i = 0; i < out.size(); ++i)
            out[i] = withOwnOrigin(out.at(i), origin);
        return out;
    }
    if (value.isObject()) {
        QJsonObject out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            it.value() = withOwnOrigin(it.value(), origin);
        return out;
    }
    return value;
}

} // namespace zv::standin
