#pragma once

#include "core/utils/money.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace zv {

struct StoreWalletTransaction;

// Whole cents of an amount typed as "12.5" (digits, one point, at most two decimals);
// 0 for anything else, also the empty text.
money::Cents walletCentsFromText(const QString &text);
// Whole cents that can be withdrawn out of an available amount read from the service: its
// shortest decimal text cut after two decimals (1.29 gives 129, 10.005 gives 1000), so a
// request never asks for a cent more than the service holds.
money::Cents walletAvailableCents(double available);
// "$" and two decimals, no grouping: 12.5 gives "$12.50".
QString walletAmountText(double amount);
QString walletCentsText(money::Cents cents);
// "MMM d, yyyy HH:mm" in `zone` (the machine's own by default).
QString walletDateText(const QDateTime &when, const QTimeZone &zone = QTimeZone::systemTimeZone());

// What a ledger tile shows for one entry.
struct WalletLedgerLook {
    QString typeKey;   // "wallet.type.credit", ... "wallet.type.other"
    QString amountText; // "+$0.00", "\u2212$12.50"
    QColor foreground;  // the arrow and the amount
    QColor background;  // the arrow's circle
    bool incoming = true; // a downward arrow when true
    bool pending = false; // the "wallet.pending" badge
};
WalletLedgerLook walletLedgerLook(const StoreWalletTransaction &entry, const QColor &error, const QColor &errorContainer);

inline const QColor kWalletCreditColour{0x38, 0x8E, 0x3C};
inline const QColor kWalletCreditCircle{0xE8, 0xF5, 0xE9};
inline const QColor kWalletPendingText{0xFF, 0x6F, 0x00};
inline const QColor kWalletPendingFill{0xFF, 0xEC, 0xB3};

} // namespace zv
