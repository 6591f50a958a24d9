#pragma once

#include "core/utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace zv {

struct NumberRule;

// Draws an index below `bound`; the coupon code generator's source.
using CouponRandomIndex = std::function<quint32(quint32 bound)>;
// The system's secure source.
CouponRandomIndex couponSystemRandom();

inline constexpr char16_t couponCodeAlphabet[] = u"ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
// Eight characters of the alphabet, without I, O, 0 or 1.
QString couponGenerateCode(const CouponRandomIndex &randomIndex);

// A coupon's amount as typed: a fixed amount is money (promotionMoneyValue); a percentage is a
// plain number. None when the
// text is empty or cannot be read.
std::optional<double> couponAmountValue(const QString &text, const QString &discountType);
// The number rule of a coupon's amount: a percentage for "percent", dollars otherwise.
NumberRule couponAmountRule(const QString &discountType);

// The translation key of each failing field of the coupon wizard; empty where it passes.
struct CouponWizardErrors {
    QString name;
    QString code;
    QString amount;
    bool ok() const { return name.isEmpty() && code.isEmpty() && amount.isEmpty(); }
};
CouponWizardErrors couponWizardErrors(const QString &name, const QString &code, const QString &amount,
                                      const QString &discountType);

// What the bulk generation sheet holds when it is sent.
struct CouponBulkInput {
    QString name;
    QString prefix;
    QString count = QStringLiteral("10");
    QString discountType = QStringLiteral("percent");
    QString amount;
    std::optional<QDateTime> startAt;
    std::optional<QDateTime> endAt;
    QString usageLimit;
    QString perUserLimit;
    QString minOrderTotal;
};
struct CouponBulkErrors {
    QString name;
    QString prefix;
    QString count;
    QString amount;
    bool ok() const { return name.isEmpty() && prefix.isEmpty() && count.isEmpty() && amount.isEmpty(); }
};
CouponBulkErrors couponBulkErrors(const CouponBulkInput &input);
// The request body in the service's key order; optional keys only when they read.
json::OrderedObject couponBulkBody(const CouponBulkInput &input);

// Calendars of the coupon forms run from yesterday to 1 January 2100 and open inside that range.
struct CouponCalendarRange {
    QDate first;
    QDate initial;
    QDate last;
};
CouponCalendarRange couponCalendarRange(const QDateTime &now, const QDate &wanted);

} // namespace zv
