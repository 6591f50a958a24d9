#pragma once

#include "core/utils/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

// Declaration order is relied on by views that colour and label them.
enum class SaleOrderStatus { draft, approved, posted, partiallyShipped, completed, cancelled };
enum class PaymentStatus { pending, paid, failed, refunded };
enum class FulfillmentStatus { unfulfilled, partial, fulfilled };
enum class ShipmentStatus { pending, shipped, inTransit, outForDelivery, delivered, failed };

// The service sends statuses in capitals; any letter case is read, anything unknown falls back.
SaleOrderStatus saleOrderStatusFromWire(const QString &text);
PaymentStatus paymentStatusFromWire(const QString &text);
std::optional<FulfillmentStatus> fulfillmentStatusFromWire(const QString &text);
ShipmentStatus shipmentStatusFromWire(const QString &text);
// The lower-case snake form the console sends ("partially_shipped").
QString toWire(SaleOrderStatus status);
// The member's name as the program spells it, for translation keys ("partiallyShipped").
QString memberName(SaleOrderStatus status);

struct OrderAddress {
    QString recipientName;
    QString phone;
    QString addressLine1;
    std::optional<QString> addressLine2;
    std::optional<QString> addressLineKh;
    QString city;
    QString postalCode;
    QString countryCode = QStringLiteral("KH");

    // No recipient, phone, first line or Khmer line: city and postal code do not count.
    bool isEmpty() const;
    // First line, second line, city and postal code, the blank ones left out.
    QString fullLine() const;
    // The Khmer line when there is one, else fullLine().
    QString displayLine() const;
    bool operator==(const OrderAddress &) const = default;
};

struct OrderPaymentProof {
    std::optional<QString> transactionId;
    money::Cents paidAmount = 0;
    QString currency = QStringLiteral("USD");
    std::optional<QDateTime> paidAt;
    std::optional<QString> paymentMethod;
    bool operator==(const OrderPaymentProof &) const = default;
};

struct OrderLineItem {
    QString id;
    QString productId;
    QString productName;
    std::optional<QString> variantId;
    std::optional<QString> variantLabel;
    std::optional<QString> sku;
    std::optional<QString> hsCode;
    qint64 quantity = 0;
    qint64 quantityShipped = 0;
    money::Cents unitPrice = 0;
    money::Cents totalPrice = 0;
    bool operator==(const OrderLineItem &) const = default;
};

struct ShipmentEntity {
    QString id;
    std::optional<QString> trackingNumber;
    std::optional<QString> carrierId;
    ShipmentStatus status = ShipmentStatus::pending;
    std::optional<QDateTime> createdAt;
    bool operator==(const ShipmentEntity &) const = default;
};

// Amounts are cents, rounded once (half up) where the service's decimal is read.
struct SaleOrderEntity {
    QString id;
    QString orderNumber;
    std::optional<QString> customerId;
    std::optional<QString> createdBy;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    QString storeId;
    SaleOrderStatus status = SaleOrderStatus::draft;
    PaymentStatus paymentStatus = PaymentStatus::pending;
    std::optional<FulfillmentStatus> fulfillmentStatus;
    money::Cents totalAmount = 0;
    std::optional<money::Cents> subTotalAmount;
    std::optional<money::Cents> taxAmount;
    std::optional<money::Cents> deliveryFee;
    std::optional<money::Cents> discountAmount;
    std::optional<QString> paymentMethodType;
    std::optional<OrderPaymentProof> paymentProof;
    std::optional<OrderAddress> shippingAddress;
    bool isCod = false;
    std::optional<QString> orderSource;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> printedAt;
    std::optional<QList<OrderLineItem>> lines;
    std::optional<QList<ShipmentEntity>> shipments;
    QStringList shippingImages;
    bool operator==(const SaleOrderEntity &) const = default;
};

// A province that has orders, with their number.
struct ShippingProvinceCount {
    QString province;
    qint64 count = 0;
    bool operator==(const ShippingProvinceCount &) const = default;
};

} // namespace zv
