#pragma once

#include "core/utils/money.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/printing/domain/entities/printing_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// A parked cart, kept as JSON text in the box "pos_drafts" under its id.
struct PosDraftSaleModel {
    QString id{};
    QDateTime createdAt{};
    QDateTime updatedAt{};
    QList<PosCartItemEntity> items{};
    std::optional<PosCustomerEntity> customer{};
    std::optional<QString> couponCode{};
    qint64 loyaltyPointsUsed = 0;
    // Whole cents; stored as dollars with two places under the cart's own keys.
    money::Cents subtotalCents = 0;
    money::Cents discountCents = 0;
    money::Cents taxCents = 0;
    money::Cents totalCents = 0;
    std::optional<QString> cashierId{};
    std::optional<QString> cashierName{};
    std::optional<QString> terminalId{};
    std::optional<QString> shiftId{};
    std::optional<QString> notes{};

    bool operator==(const PosDraftSaleModel &) const = default;

    // The sum of the lines' quantities.
    qint64 itemCount() const;
    // "3 items – $27.00".
    QString summary() const;

    // Every key present, in a fixed order; an empty value is null.
    printing_json::OrderedObject toJson() const;
    QString toJsonString() const;
    // Throws json::JsonReadError when the object is not a readable draft. Amounts become whole
    // cents as they are read, so a draft stored with longer decimals still loads.
    static PosDraftSaleModel fromJson(const QJsonObject &json);
    static PosDraftSaleModel fromJsonString(const QString &text);
};

} // namespace zv
