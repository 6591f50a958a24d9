/*
 * Turns the service's status words into enums and back, and builds the printable forms of an
 * address. Each reader folds the case once and then compares the whole text, so a word with
 * surrounding spaces counts as unknown. Unknown words become draft or pending, except for
 * fulfilment, which yields none. The address methods build on one another: displayLine falls back
 * to fullLine when there is no Khmer text.
 */
#include "feature/order/domain/entities/order_entities.h"

namespace zv {

namespace {

// Missing, empty and whitespace-only text all count as blank.
bool orderTextBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace

SaleOrderStatus saleOrderStatusFromWire(const QString &text)
{
    const QString up = text.toUpper();
    if (up == u"APPROVED")
        return SaleOrderStatus::approved;
    if (up == u"POSTED")
        return SaleOrderStatus::posted;
    if (up == u"PARTIALLY_SHIPPED")
        return SaleOrderStatus::partiallyShipped;
    if (up == u"COMPLETED")
        return SaleOrderStatus::completed;
    if (up == u"CANCELLED")
        return SaleOrderStatus::cancelled;
    return SaleOrderStatus::draft;
}

PaymentStatus paymentStatusFromWire(const QString &text)
{
    const QString low = text.toLower();
    if (low == u"paid")
        return PaymentStatus::paid;
    if (low == u"failed" || low == u"payment_failed")
        return PaymentStatus::failed;
    if (low == u"refunded")
        return PaymentStatus::refunded;
    return PaymentStatus::pending;
}

std::optional<FulfillmentStatus> fulfillmentStatusFromWire(const QString &text)
{
    const QString up = text.toUpper();
    if (up == u"UNFULFILLED")
        return FulfillmentStatus::unfulfilled;
    if (up == u"PARTIAL")
        return FulfillmentStatus::partial;
    if (up == u"FULFILLED")
        return FulfillmentStatus::fulfilled;
    // There is no default member here, so a caller can tell an unknown word from a real
    // unfulfilled.
    return std::nullopt;
}

ShipmentStatus shipmentStatusFromWire(const QString &text)
{
    const QString up = text.toUpper();
    if (up == u"SHIPPED")
        return ShipmentStatus::shipped;
    if (up == u"IN_TRANSIT")
        return ShipmentStatus::inTransit;
    if (up == u"OUT_FOR_DELIVERY")
        return ShipmentStatus::outForDelivery;
    if (up == u"DELIVERED")
        return ShipmentStatus::delivered;
    if (up == u"FAILED")
        return ShipmentStatus::failed;
    return ShipmentStatus::pending;
}

QString toWire(SaleOrderStatus status)
{
    switch (status) {
    case SaleOrderStatus::draft:
        return QStringLiteral("draft");
    case SaleOrderStatus::approved:
        return QStringLiteral("approved");
    case SaleOrderStatus::posted:
        return QStringLiteral("posted");
    case SaleOrderStatus::partiallyShipped:
        return QStringLiteral("partially_shipped");
    case SaleOrderStatus::completed:
        return QStringLiteral("completed");
    case SaleOrderStatus::cancelled:
        return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum, such as a cast integer. The switch has no default
    // label, so compilers can warn when a new member lacks its case.
    return QStringLiteral("draft");
}

QString memberName(SaleOrderStatus status)
{
    // For the other members the wire word and the name are the same single word; a new member made
    // of several words needs its own case here.
    return status == SaleOrderStatus::partiallyShipped ? QStringLiteral("partiallyShipped") : toWire(status);
}

bool OrderAddress::isEmpty() const
{
    // The first three are tested untrimmed: a recipient of one space makes the address non-empty,
    // while a Khmer line of spaces does not.
    return recipientName.isEmpty() && phone.isEmpty() && addressLine1.isEmpty() && orderTextBlank(addressLineKh);
}

QString OrderAddress::fullLine() const
{
    QStringList parts;
    // Blankness is judged on the trimmed text, but the part is joined as it stands: "St 5", none,
    // "Phnom Penh" and "12000" give "St 5, Phnom Penh, 12000".
    for (const QString &part : {addressLine1, addressLine2.value_or(QString()), city, postalCode})
        if (!part.trimmed().isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral(", "));
}

QString OrderAddress::displayLine() const
{
    const QString kh = addressLineKh.value_or(QString()).trimmed();
    return kh.isEmpty() ? fullLine() : kh;
}

} // namespace zv
