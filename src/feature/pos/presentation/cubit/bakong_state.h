#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

enum class BakongStatus { idle, generating, ready, polling, paid, failed, expired };

struct BakongState {
    BakongStatus status = BakongStatus::idle;
    std::optional<QString> id{};
    std::optional<QString> qrString{};
    std::optional<QString> md5{};
    double amount = 0.0;
    QString currency = QStringLiteral("USD");
    std::optional<QString> merchantName{};
    std::optional<QDateTime> expiresAt{};
    std::optional<QString> apiStatus{};
    std::optional<QString> transactionId{};
    std::optional<QString> errorMessage{};
    std::optional<QJsonObject> paymentData{};

    bool operator==(const BakongState &) const = default;

    BakongState withStatus(BakongStatus next) const
    {
        BakongState out = *this;
        out.status = next;
        return out;
    }
    BakongState withError(std::optional<QString> next) const
    {
        BakongState out = *this;
        out.errorMessage = std::move(next);
        return out;
    }
    BakongState withApiStatus(std::optional<QString> next) const
    {
        BakongState out = *this;
        out.apiStatus = std::move(next);
        return out;
    }

    bool isFinal() const
    {
        return status == BakongStatus::paid || status == BakongStatus::failed || status == BakongStatus::expired;
    }
};

// The "qr_data" of the sale recorded for a paid KHQR payment: the check's data, then "md5"
// and "bakong_transaction_id" of the state, and the generated code's "id" unless the data
// brings a non-empty one.
QJsonObject buildBakongSaleQrData(const BakongState &state);

} // namespace zv
