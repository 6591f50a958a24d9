#pragma once

#include "core/enums/pos_payment_method.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// One sold line of a receipt. Amounts in US dollars.
struct ReceiptLineItem {
    // The product name, with the variant in parentheses for a variant line.
    QString name;
    int qty = 0;
    double unitPrice = 0.0;
    // After the line's own discount.
    double lineTotal = 0.0;
    // Present only when above 0.
    std::optional<double> itemDiscountPct;

    bool operator==(const ReceiptLineItem &) const = default;
};

// The content of one receipt, independent of printer, paper and layout. Amounts are US
// dollars except khrTotal, each a whole number of cents (the sale's cents over 100): the
// receipt prints them and computes nothing from them.
struct ReceiptData {
    QString receiptNumber;
    // The sale's transaction id.
    QString id;
    QDateTime createdAt;
    QList<ReceiptLineItem> items;
    double subtotal = 0.0;
    double discount = 0.0;
    double tax = 0.0;
    double total = 0.0;
    PosPaymentMethod paymentMethod = PosPaymentMethod::cash;
    std::optional<double> cashReceived;
    std::optional<double> changeGiven;
    std::optional<QString> customerName;
    std::optional<QString> cashierName;
    std::optional<QString> couponCode;
    std::optional<int> loyaltyPointsUsed;
    std::optional<int> loyaltyPointsEarned;
    // The total in riel, rounded to the currency settings' step; none when riel is off.
    std::optional<double> khrTotal;

    bool operator==(const ReceiptData &) const = default;
};

size_t qHash(const ReceiptLineItem &item, size_t seed = 0);
size_t qHash(const ReceiptData &receipt, size_t seed = 0);

} // namespace zv
