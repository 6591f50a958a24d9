#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// The wire records of a store's wallet and its withdrawal requests. A number key that holds
// anything but a JSON number (an amount sent as text) fails the whole read with
// json::JsonReadError; dates keep the zone their text gives.

struct StoreWallet {
    QString storeId;
    QString currency;
    double balance = 0;
    double reserved = 0;
    double available = 0;
    QString status;

    static StoreWallet fromJson(const QJsonObject &json);
    bool operator==(const StoreWallet &) const = default;
};

struct StoreWalletTransaction {
    QString id;
    QString transactionId;
    QString type;
    double amount = 0; // signed: below zero is money out
    double balanceAfter = 0;
    QString status;
    std::optional<QString> referenceType;
    QString note;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;

    bool isPendingHold() const { return status == QLatin1String("pending"); }

    static StoreWalletTransaction fromJson(const QJsonObject &json);
    bool operator==(const StoreWalletTransaction &) const = default;
};

// One ledger page with the balances; the paging block is the one inside the data object.
struct StoreWalletData {
    StoreWallet wallet;
    QList<StoreWalletTransaction> transactions;
    int page = 1;
    int totalPages = 0;

    static StoreWalletData fromJson(const QJsonObject &json);
    bool operator==(const StoreWalletData &) const = default;
};

struct StoreWithdrawal {
    QString id;
    QString storeId;
    std::optional<QString> storeName; // only when the service expanded the store
    double amount = 0;
    QString currency;
    QString status;
    std::optional<QString> note;
    std::optional<QString> bakongAccountNumber;
    std::optional<QString> qrString;
    std::optional<QString> qrMd5;
    std::optional<QDateTime> qrExpiresAt;
    std::optional<QString> payoutReference;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> processedAt;

    bool isPending() const { return status == QLatin1String("pending"); }
    bool isApproved() const { return status == QLatin1String("approved"); }
    bool isPaid() const { return status == QLatin1String("paid"); }
    bool hasQr() const { return qrString && !qrString->isEmpty(); }

    static StoreWithdrawal fromJson(const QJsonObject &json);
    bool operator==(const StoreWithdrawal &) const = default;
};

struct StoreWithdrawalPage {
    QList<StoreWithdrawal> items;
    int page = 0;
    int totalPages = 0;

    static StoreWithdrawalPage fromJson(const QJsonObject &json);
    bool operator==(const StoreWithdrawalPage &) const = default;
};

} // namespace zv
