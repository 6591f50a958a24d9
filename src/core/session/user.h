#pragma once

#include "core/utils/ordered_json.h"

#include <QDebug>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// The kind of account; wire names "customer", "store", "system", "pos", "admin".
enum class UserType { customer, storeOwner, systemUser, posUser, admin };

QString userTypeToWire(UserType type);
// Any text that is no wire name reads as customer.
UserType userTypeFromWire(const QString &wire);

// The signed-in account.
struct User {
    QString id{};
    QString userName{};
    QString firstName{};
    QString lastName{};
    std::optional<QString> email{};
    std::optional<QString> phoneNumber{};
    std::optional<QString> storeId{};
    UserType userType = UserType::customer;

    // "_id" (never "id"), "user_name", "first_name", "last_name" are required text; "email",
    // "phone_number", "store_id" optional text; "user_type" must be present and non-null (a value
    // that is no wire name reads as customer). Throws json::JsonReadError.
    static User fromJson(const QJsonObject &json);
    // Every key, absent fields as null, in the order "_id", "user_name", "first_name",
    // "last_name", "email", "phone_number", "store_id", "user_type".
    json::OrderedObject toJson() const;
    QString toString() const;

    bool operator==(const User &) const = default;
};

size_t qHash(const User &user, size_t seed = 0);
QDebug operator<<(QDebug debug, const User &user);

} // namespace zv
