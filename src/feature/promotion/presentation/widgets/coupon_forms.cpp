/*
 * Turns the text typed into the coupon forms into amounts, error keys and a request body, and
 * draws coupon codes; no widget is touched here. The checks and the body read an amount through
 * the same function, so both see the same value. couponBulkBody does not check again:
 * couponBulkErrors has to pass first, since an amount or count that cannot be read would go out as
 * 0.
 */
#include "feature/promotion/presentation/widgets/coupon_forms.h"

#include "core/utils/api_date_time.h"
#include "core/utils/money.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/number_field_check.h"

#include <QRandomGenerator>

#include <algorithm>

namespace zv {

CouponRandomIndex couponSystemRandom()
{
    return [](quint32 bound) { return QRandomGenerator::system()->bounded(bound); };
}

QString couponGenerateCode(const CouponRandomIndex &randomIndex)
{
    // The array's size counts the closing null character, hence the minus 1: 33 elements leave 32
    // to draw from.
    constexpr quint32 size = sizeof(couponCodeAlphabet) / sizeof(char16_t) - 1;
    QString code;
    code.reserve(8);
    // A source that returns `bound` or more is held to the last character: 40 becomes index 31.
    for (int i = 0; i < 8; ++i)
        code.append(QChar(couponCodeAlphabet[std::min(randomIndex(size), size - 1)]));
    return code;
}

std::optional<double> couponAmountValue(const QString &text, const QString &discountType)
{
    // Only the exact text "percent" is read as a percentage; any other type is read as money.
    if (discountType != u"percent")
        return promotionMoneyValue(text);
    return money::readTypedNumber(text);
}

NumberRule couponAmountRule(const QString &discountType)
{
    return numberRule(discountType == u"percent" ? NumberKind::percent : NumberKind::money);
}

CouponWizardErrors couponWizardErrors(const QString &name, const QString &code, const QString &amount,
                                      const QString &discountType)
{
    CouponWizardErrors errors;
    if (name.trimmed().isEmpty())
        errors.name = QStringLiteral("promotion.coupon.wizard.validation.name_required");
    // Counted without the outer spaces, so " AB " has two characters and fails.
    if (code.trimmed().size() < 3)
        errors.code = QStringLiteral("promotion.coupon.wizard.validation.code_min");
    // The order picks the message: 150 as a percentage gets the message about the maximum before
    // the general rule is asked, while 150 as a fixed amount goes on to that rule.
    const std::optional<double> value = couponAmountValue(amount, discountType);
    if (!value || *value <= 0)
        errors.amount = QStringLiteral("promotion.coupon.wizard.validation.amount_invalid");
    else if (discountType == u"percent" && *value > 100)
        errors.amount = QStringLiteral("promotion.coupon.wizard.validation.amount_max_percent");
    else if (!readNumber(amount, couponAmountRule(discountType)).ok())
        errors.amount = QStringLiteral("promotion.coupon.wizard.validation.amount_invalid");
    return errors;
}

CouponBulkErrors couponBulkErrors(const CouponBulkInput &input)
{
    CouponBulkErrors errors;
    if (input.name.trimmed().isEmpty())
        errors.name = QStringLiteral("promotion.coupon.bulk_generate.validation.name_required");
    const qsizetype prefix = input.prefix.trimmed().size();
    if (prefix < 2 || prefix > 16)
        errors.prefix = QStringLiteral("promotion.coupon.bulk_generate.validation.prefix_range");
    if (!readNumber(input.count, NumberRule{1, 5000, true, true}).ok())
        errors.count = QStringLiteral("promotion.coupon.bulk_generate.validation.count_range");
    const std::optional<double> amount = couponAmountValue(input.amount, input.discountType);
    if (!amount || *amount <= 0)
        errors.amount = QStringLiteral("promotion.coupon.bulk_generate.validation.amount_invalid");
    else if (input.discountType == u"percent" && *amount > 100)
        errors.amount = QStringLiteral("promotion.coupon.bulk_generate.validation.amount_max_percent");
    else if (!readNumber(input.amount, couponAmountRule(input.discountType)).ok())
        errors.amount = QStringLiteral("promotion.coupon.bulk_generate.validation.amount_invalid");
    return errors;
}

json::OrderedObject couponBulkBody(const CouponBulkInput &input)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("name"), input.name.trimmed());
    body.insert(QStringLiteral("code_prefix"), input.prefix.trimmed().toUpper());
    body.insert(QStringLiteral("count"), input.count.trimmed().toInt());
    body.insert(QStringLiteral("discount_type"), input.discountType);
    body.insertDecimal(QStringLiteral("amount"), couponAmountValue(input.amount, input.discountType).value_or(0.0));
    if (input.startAt)
        body.insert(QStringLiteral("start_at"), toApiUtcString(*input.startAt));
    if (input.endAt)
        body.insert(QStringLiteral("end_at"), toApiUtcString(*input.endAt));
    // Each toLongLong call sets `read` anew. An empty limit fails to read and its key is left out,
    // while "0" reads and is sent as 0.
    bool read = false;
    if (const qint64 limit = input.usageLimit.trimmed().toLongLong(&read); read)
        body.insert(QStringLiteral("usage_limit"), limit);
    if (const qint64 perUser = input.perUserLimit.trimmed().toLongLong(&read); read)
        body.insert(QStringLiteral("per_user_limit"), perUser);
    if (const std::optional<double> minOrder = promotionMoneyValue(input.minOrderTotal))
        body.insertDecimal(QStringLiteral("min_order_total"), *minOrder);
    return body;
}

CouponCalendarRange couponCalendarRange(const QDateTime &now, const QDate &wanted)
{
    CouponCalendarRange range;
    range.first = now.addSecs(-24 * 3600).date();
    range.last = QDate(2100, 1, 1);
    // std::clamp needs first <= last, which holds while `now` is before 2 January 2100. With `now`
    // at noon on 10 March, a wanted day of 1 March opens on 9 March.
    range.initial = std::clamp(wanted, range.first, range.last);
    return range;
}

} // namespace zv
