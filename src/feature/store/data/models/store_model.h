#pragma once

#include "core/enums/kyc_status.h"
#include "core/enums/status.h"
#include "core/utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

class QDebug;

namespace zv {

// The signed-in seller's store as the service sends it. A value of the wrong JSON type, or an
// enum text outside its wire names, fails the read with json::JsonReadError.
struct StoreModel {
    QString id;
    QString name;
    QString code;
    QString ownerId;
    std::optional<QString> currencyId;
    Status status = Status::active;
    std::optional<KYCStatus> kycStatus;
    std::optional<QString> description;
    std::optional<QString> logo;
    std::optional<QString> bannerUrl;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> contactEmail;
    std::optional<QString> telegramChatId;
    bool isDeleted = false;
    std::optional<QString> createdAt;
    std::optional<QString> updatedAt;

    static StoreModel fromJson(const QJsonObject &json);
    // All seventeen keys in declaration order, empty values as null.
    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const StoreModel &) const = default;
};

// The store's identity verification.
struct KycStatusModel {
    QString storeId;
    KYCStatus status = KYCStatus::pending;
    QString submissionDate;
    std::optional<QString> rejectionReason;

    static KycStatusModel fromJson(const QJsonObject &json);
    json::OrderedObject toJson() const;
    QString toString() const;
    bool operator==(const KycStatusModel &) const = default;
};

// The body of a profile change. The image paths are local files, never part of the JSON.
struct UpdateStorePayload {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> logo;
    std::optional<QString> bannerUrl;
    std::optional<QString> address;
    std::optional<QString> phone;
    std::optional<QString> contactEmail;
    std::optional<QString> telegramChatId;
    std::optional<Status> status;
    std::optional<QString> logoPath;
    std::optional<QString> bannerPath;

    // The nine wire keys in order, empty values as null.
    json::OrderedObject toJson() const;
    // The same without the null keys: what a change sends.
    json::OrderedObject toJsonWithoutNulls() const;
    QString toString() const;
    bool operator==(const UpdateStorePayload &) const = default;
};

size_t qHash(const StoreModel &store, size_t seed = 0);
size_t qHash(const KycStatusModel &kyc, size_t seed = 0);
QDebug operator<<(QDebug debug, const StoreModel &store);
QDebug operator<<(QDebug debug, const KycStatusModel &kyc);

} // namespace zv
