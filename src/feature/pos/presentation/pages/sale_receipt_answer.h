#pragma once

#include "feature/printing/domain/entities/receipt_data.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace zv {

struct CurrencySettingsEntity;
struct PosSaleEntity;

// A receipt answer of the service, taken apart the one way both the details sheet and the
// reprint read it: the root is the answer's "data" object or the answer, the sale is the
// root's "sale" object or the root, the lines are the root's "lines" list, else the sale's
// "items" list, else none.
struct SaleReceiptAnswer {
    QJsonObject root;
    QJsonObject sale;
    QJsonArray lines;
};
SaleReceiptAnswer readSaleReceiptAnswer(const QJsonObject &answer);

// One line of the details sheet.
struct SaleDetailsLine {
    int quantity = 1;
    QString name;
    // The variant's option values joined with ", "; empty without options.
    QString variantText;
    double unitPrice = 0.0;
    double amount = 0.0;

    bool operator==(const SaleDetailsLine &) const = default;
};
SaleDetailsLine saleDetailsLine(const QJsonObject &line);

// One reprinted receipt line; the cashier name of a reprint.
ReceiptLineItem reprintLine(const QJsonObject &line);
std::optional<QString> reprintCashierName(const QJsonObject &sale);

// The receipt of a recorded sale rebuilt from its receipt answer, with the listed sale as
// fallback. Coupon and loyalty points are never reprinted.
ReceiptData buildReprintReceipt(const QJsonObject &answer, const PosSaleEntity &listedSale,
                                const CurrencySettingsEntity &settings);

// An ISO 8601 date-time of the service in the store's zone: a "Z" or an offset is converted, a
// text without either is already the store's time. None for anything else.
std::optional<QDateTime> localIsoDateTime(const QJsonValue &value);

// Whole-sale refunds are only taken on the day of the sale, both dates told in `zone`.
bool isRefundAllowed(const QDateTime &createdAt, const QDateTime &now, const QTimeZone &zone);

// "$" and the amount with two decimals.
QString dollarText(double amount);

} // namespace zv
