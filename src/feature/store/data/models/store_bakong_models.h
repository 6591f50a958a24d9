#pragma once

#include "core/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

enum class BakongAccountCurrency { usd, khr };

// "USD" or "KHR": the wire name and the display text alike.
QString bakongCurrencyWire(BakongAccountCurrency currency);
std::optional<BakongAccountCurrency> bakongCurrencyFromWire(const QString &wire);

// One Bakong merchant account of the store. A missing required key, a value of the wrong type
// or another currency text fails the read with json::JsonReadError.
struct StoreBakongAccountModel {
    QString id;
    QString storeId;
    QString accountId;
    std::optional<QString> phoneNumber;
    std::optional<QString> fullName;
    QString email;
    QString status; // the service's own word
    BakongAccountCurrency currency = BakongAccountCurrency::usd;
    bool isDefault = false;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static StoreBakongAccountModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const StoreBakongAccountModel &) const = default;
};

// The bodies of a create and a change: all eight keys in order, nulls included.
struct StoreBakongAccountCreateBody {
    QString accountId;
    std::optional<QString> phoneNumber;
    std::optional<QString> fullName;
    QString email;
    std::optional<QString> status;
    BakongAccountCurrency currency = BakongAccountCurrency::usd;
    std::optional<bool> isDefault;
    std::optional<QJsonObject> metadata;

    json::OrderedObject toJson() const;
    bool operator==(const StoreBakongAccountCreateBody &) const = default;
};

struct StoreBakongAccountUpdateBody {
    QString accountId;
    std::optional<QString> phoneNumber;
    std::optional<QString> fullName;
    QString email;
    std::optional<QString> status;
    std::optional<BakongAccountCurrency> currency;
    std::optional<bool> isDefault;
    std::optional<QJsonObject> metadata;

    json::OrderedObject toJson() const;
    bool operator==(const StoreBakongAccountUpdateBody &) const = default;
};

struct BakongVerifyAccountBody {
    QString accountId;
    std::optional<QString> phoneNumber;
    std::optional<QString> fullName;
    QString email;
    BakongAccountCurrency currency = BakongAccountCurrency::usd;

    json::OrderedObject toJson() const;
    bool operator==(const BakongVerifyAccountBody &) const = default;
};

} // namespace zv
