/*
 * Holds the Bakong account list and its check results as a plain value that is compared and copied
 * whole. The with-methods return an altered copy and leave the original as it was, so a holder can
 * build its next state from the current one and chain several changes.
 */
#pragma once

#include "feature/store/data/models/store_bakong_models.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What the holder is doing; `verifying` is a password check, not an account check.
enum class BakongAccountsStatus { idle, loading, loaded, creating, updating, deleting, verifying };

// Loading does not count as busy, nor do idle and loaded. A new status that should count has to be
// added to this list.
inline bool isBakongBusy(BakongAccountsStatus status)
{
    return status == BakongAccountsStatus::creating || status == BakongAccountsStatus::updating
           || status == BakongAccountsStatus::deleting || status == BakongAccountsStatus::verifying;
}

// The outcome of one account's check against Bakong.
enum class BakongAccountVerificationStatus { unknown, verifying, verified, failed };

struct BakongAccountListItem {
    StoreBakongAccountModel account;
    BakongAccountVerificationStatus verificationStatus = BakongAccountVerificationStatus::unknown;
    std::optional<QString> verificationMessage;
    bool operator==(const BakongAccountListItem &) const = default;
};

// Equality covers the accounts too, item by item, so a change in one account's check result makes
// two states differ.
struct BakongAccountsState {
    BakongAccountsStatus status = BakongAccountsStatus::idle;
    QList<BakongAccountListItem> accounts;
    // The end of the password window.
    std::optional<QDateTime> sensitiveVerifiedUntil;
    std::optional<QString> errorMessage;
    bool operator==(const BakongAccountsState &) const = default;

    BakongAccountsState withStatus(BakongAccountsStatus next) const
    {
        BakongAccountsState out = *this;
        out.status = next;
        return out;
    }
    // Passing std::nullopt clears an earlier message; withStatus alone carries it over.
    BakongAccountsState withMessage(std::optional<QString> message) const
    {
        BakongAccountsState out = *this;
        out.errorMessage = std::move(message);
        return out;
    }
    // Passing std::nullopt removes the end time, which leaves no window recorded.
    BakongAccountsState withWindow(std::optional<QDateTime> until) const
    {
        BakongAccountsState out = *this;
        out.sensitiveVerifiedUntil = std::move(until);
        return out;
    }
};

} // namespace zv
