#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// One sale of the sales report, an online order or a point-of-sale sale.
struct SalesReportRecord {
    QString transactionId;
    QString referenceNumber;
    QString channel;
    QString date;
    double subtotal = 0;
    double discountAmount = 0;
    double taxAmount = 0;
    double totalAmount = 0;
    std::optional<QString> paymentMode;
    std::optional<QString> paymentMethod;
    std::optional<QString> orderStatus;
    std::optional<QString> paymentStatus;
    std::optional<double> platformFee;
    std::optional<double> sellerPayout;

    // Strict: a text field holding anything but text (or a number field anything but a number)
    // throws json::JsonReadError, the extra keys of the answer included. Null counts as absent.
    // One pass over the object's members.
    static SalesReportRecord fromJson(const QJsonObject &json);

    bool operator==(const SalesReportRecord &) const = default;
};

} // namespace zv
