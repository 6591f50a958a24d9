#pragma once

#include <QDebug>
#include <QJsonObject>
#include <QString>

namespace zv {

// A store offered for selection when a sign-in belongs to several stores.
struct StoreInfo {
    QString id{};
    QString name{};
    QString code{};
    QString status = QStringLiteral("active");

    // "_id", "name" and "code" are required text; a missing or null "status" is "active";
    // "logo", when given, must be text and is not kept. Throws json::JsonReadError.
    static StoreInfo fromJson(const QJsonObject &json);
    // "Name (code)".
    QString toString() const;

    bool operator==(const StoreInfo &) const = default;
};

size_t qHash(const StoreInfo &store, size_t seed = 0);
QDebug operator<<(QDebug debug, const StoreInfo &store);

} // namespace zv
