/*
 * Builds one fixed receipt in memory, with the caller's four Khmer names as its only input, so
 * that the benchmarks using it work on the same lines, prices and totals from run to run.
 */
#pragma once
// The 40-line receipt the receipt benchmarks build: every other name Khmer.

#include "feature/printing/domain/entities/receipt_data.h"

#include <array>

namespace zv::bench {

inline ReceiptData fortyLineReceipt(const std::array<QString, 4> &khmerNames)
{
    const QString latinNames[] = {QStringLiteral("Iced Latte"), QStringLiteral("Croissant"),
                                  QStringLiteral("Mineral Water 500ml"), QStringLiteral("Green Tea (Large)")};
    ReceiptData r;
    r.receiptNumber = QStringLiteral("R-000123");
    r.id = QStringLiteral("65f1c0ffee");
    r.createdAt = QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5));
    double total = 0;
    for (int i = 0; i < 40; ++i) {
        const QString name = i % 2 == 0 ? khmerNames[(i / 2) % 4] : latinNames[(i / 2) % 4];
        const double price = 0.75 + i % 5;
        r.items.append({name, 1 + i % 3, price, price * (1 + i % 3), std::nullopt});
        total += price * (1 + i % 3);
    }
    r.subtotal = total;
    r.total = total;
    r.paymentMethod = PosPaymentMethod::cash;
    r.cashReceived = 200.0;
    r.changeGiven = 200.0 - total;
    r.cashierName = QStringLiteral("Dara");
    r.khrTotal = total * 4100;
    return r;
}

} // namespace zv::bench
