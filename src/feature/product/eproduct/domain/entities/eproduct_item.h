#pragma once

#include "core/enums/ecommerce_status.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// One product a store put forward for the marketplace, as the moderation list reads it.
struct EProductItem {
    QString id;
    QString name;
    std::optional<QString> image{};
    std::optional<QString> thumbnailUrl{};
    QString storeId;
    std::optional<QString> storeName{};
    std::optional<QString> storeLogo{};
    std::optional<QString> storeCode{};
    EcommerceStatus ecommerceStatus = EcommerceStatus::requested;
    std::optional<QDateTime> ecommerceSubmissionAt{};
    std::optional<QDateTime> ecommerceApprovedAt{};
    std::optional<QDateTime> ecommerceRejectedAt{};
    std::optional<QString> ecommerceRejectionReason{};
    QString status = QStringLiteral("active");
    std::optional<QDateTime> createdAt{};

    // A text field that holds another JSON type, a "store" that is no object, or a missing id
    // or name throws json::JsonReadError. An unknown listing status reads as requested.
    static EProductItem fromJson(const QJsonValue &value);

    EProductItem copyWith(EcommerceStatus newStatus, std::optional<QDateTime> approvedAt = std::nullopt,
                          std::optional<QDateTime> rejectedAt = std::nullopt,
                          std::optional<QString> rejectionReason = std::nullopt, bool clearRejectionReason = false) const;

    bool operator==(const EProductItem &) const = default;
};

} // namespace zv
