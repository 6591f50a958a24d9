/*
 * Holds the flash sale forms' rules as free functions that keep no state: times, typed texts and
 * stock figures come in as arguments, and schedules, messages, a request body or display texts
 * come out. A wizard's input passes through flashSaleStepOneError and flashSaleScheduleValid,
 * which are separate checks, and flashSaleWizardBody then turns the same input into what is sent.
 * The body builder checks nothing itself and puts fallbacks where a text cannot be read, so the
 * checks belong before it. The boost helpers bound the days and the priority, and "now" is passed
 * in rather than read from the clock.
 */
#include "feature/promotion/presentation/widgets/flash_sale_forms.h"

#include "core/services/translator.h"
#include "core/utils/api_date_time.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/number_field_check.h"
#include "core/utils/display_format.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Reads with the C locale, so the decimal sign is a point whatever the user's system is set to.
// Empty or unreadable text gives nothing, which lets the caller pick its own fallback.
std::optional<double> flashSaleFormReal(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// Text such as "12.5", an empty text or a number too large for 64 bits gives nothing instead of a
// cut value.
std::optional<qint64> flashSaleFormWhole(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The dash stands alone: `before` and `after` are left out for an empty text, so a missing price
// shows "—" and not "$—".
QString flashSaleFormOrDash(const QString &text, const QString &before = {}, const QString &after = {})
{
    return text.isEmpty() ? QStringLiteral("\u2014") : before + text + after;
}

} // namespace

FlashSaleSchedule flashSaleProposedSchedule(const QDateTime &now)
{
    // Whole minutes, as the tiles show them, so that what is sent is what was shown.
    QDateTime minute = now;
    // Seconds and milliseconds are dropped before the offsets are added. At 14:07:45 the base is
    // 14:07, so the sale is proposed from 14:37 to 16:37: 150 minutes from the base, two hours
    // after the start.
    minute.setTime(QTime(now.time().hour(), now.time().minute()));
    return {minute.addSecs(30 * 60), minute.addSecs(150 * 60)};
}

FlashSaleSchedule flashSaleWithStart(const FlashSaleSchedule &schedule, const QDateTime &start)
{
    // The end is kept unless it lies before the new start. With an end of 16:37, a start of 15:00
    // changes nothing else, while a start of 18:00 moves the end to 20:00. An end equal to the
    // start stays, and flashSaleScheduleValid refuses that pair.
    FlashSaleSchedule out{start, schedule.endAt};
    if (out.endAt < start)
        out.endAt = start.addSecs(2 * 3600);
    return out;
}

QString flashSaleStepOneError(const FlashSaleWizardInput &input)
{
    if (input.productId.trimmed().isEmpty())
        return t("promotion.flash_sale.wizard.validation.product_id_required");
    // Read through the number rule: letters, a third decimal or a price past any sale is refused
    // as typed (the field no longer cuts what it cannot read).
    const std::optional<double> price = promotionMoneyValue(input.salePrice);
    if (!price || *price < 0 || !readNumber(input.salePrice, numberRule(NumberKind::money)).ok())
        return t("promotion.flash_sale.wizard.validation.sale_price_invalid");
    // Must be read before the stock comparison below, which uses the number. Empty text, a
    // fraction and zero all end in the same "at least 1" message.
    const std::optional<qint64> limit = flashSaleFormWhole(input.quantityLimit);
    if (!limit || *limit < 1)
        return t("promotion.flash_sale.wizard.validation.quantity_limit_min", {{"min", QStringLiteral("1")}});
    // A sale cannot offer more than the product holds.
    if (input.stockOnHand && *limit > *input.stockOnHand)
        return t("promotion.flash_sale.wizard.validation.quantity_limit_stock", {{"stock", QString::number(*input.stockOnHand)}});
    // Runs last of the quantity checks, so the count rule's own message shows only for a number
    // that passed the minimum and the stock.
    if (const NumberReading read = readNumber(input.quantityLimit, numberRule(NumberKind::count)); !read.ok())
        return read.problem;
    // The discount may stay empty; anything typed must be a whole percentage.
    if (!readNumber(input.discount, NumberRule{0, 100, true, false}).ok())
        return t("promotion.flash_sale.wizard.validation.discount_range");
    return {};
}

bool flashSaleScheduleValid(const FlashSaleWizardInput &input)
{
    return input.endAt > input.startAt;
}

json::OrderedObject flashSaleWizardBody(const FlashSaleWizardInput &input)
{
    json::OrderedObject body;
    body.insert(QStringLiteral("product_id"), input.productId.trimmed());
    // The fallbacks here and for the quantity stand in for text that flashSaleStepOneError
    // refuses, so they do not show once that check has passed.
    body.insertDecimal(QStringLiteral("sale_price"), promotionMoneyValue(input.salePrice).value_or(0));
    // Compares the text, not the number. If 12.5 is stored and the field was filled with "13",
    // leaving "13" sends 12.5, while typing "15" sends 15 and clearing the field sends 0.
    const bool untouched = input.storedDiscount && input.discount == input.filledDiscount;
    body.insertDecimal(QStringLiteral("discount_percentage"),
                       untouched ? *input.storedDiscount : flashSaleFormReal(input.discount).value_or(0));
    body.insert(QStringLiteral("start_at"), toApiUtcString(input.startAt));
    body.insert(QStringLiteral("end_at"), toApiUtcString(input.endAt));
    body.insert(QStringLiteral("quantity_limit"), flashSaleFormWhole(input.quantityLimit).value_or(1));
    return body;
}

QString flashSaleTileText(const QDateTime &when)
{
    return fmt::shortDateTime(when.toLocalTime());
}

FlashSaleSummary flashSaleSummary(const FlashSaleWizardInput &input, const QString &productName, const QString &productSku)
{
    FlashSaleSummary s;
    // Either one of name and SKU is enough for the two-line form; the typed product id is shown
    // only when both are empty.
    if (!productName.isEmpty() || !productSku.isEmpty())
        s.product = productName + u'\n' + productSku;
    else
        s.product = flashSaleFormOrDash(input.productId);
    s.salePrice = flashSaleFormOrDash(input.salePrice, QStringLiteral("$"));
    s.discount = flashSaleFormOrDash(input.discount, {}, QStringLiteral("%"));
    s.quantityLimit = flashSaleFormOrDash(input.quantityLimit);
    s.duration = flashSaleTileText(input.startAt) + QStringLiteral("\n\u2192 ") + flashSaleTileText(input.endAt);
    return s;
}

FlashSaleCalendarRange flashSaleCalendarRange(const QDateTime &now, const QDate &value)
{
    FlashSaleCalendarRange range;
    range.first = now.toLocalTime().date();
    range.last = QDate(2100, 1, 1);
    // std::clamp needs first <= last, which holds while today is not past 1 January 2100. A value
    // beyond the last day opens on that last day.
    range.initial = std::clamp(value, range.first, range.last);
    return range;
}

// Refuses where flashSaleBoostClamped corrects: with a `max` of 30, "31" and "0" give nothing
// here, but 30 and 1 there.
std::optional<int> flashSaleBoostValue(const QString &text, int max)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1 || value > max)
        return std::nullopt;
    return value;
}

int flashSaleBoostMostDays(const QDateTime &now, const std::optional<QDateTime> &saleEnd)
{
    if (!saleEnd || !saleEnd->isValid())
        return 30;
    // Adding 86399 before dividing rounds up: exactly 86400 seconds left is one day, 86401 is two.
    // An end already reached gives 1, and one 40 days away is held to 30.
    const qint64 seconds = now.secsTo(*saleEnd);
    // Whole days left, counting a part of a day as one, never below one nor above thirty.
    const qint64 days = seconds <= 0 ? 1 : (seconds + 86399) / 86400;
    return int(std::clamp<qint64>(days, 1, 30));
}

std::optional<int> flashSaleBoostClamped(const QString &text, int max)
{
    const QString digits = text.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    // Read through the number rule (whole, no sign); the slider's range then holds it. Digits too
    // many for a number are as far above the range as a number can be.
    const NumberReading reading = readNumber(digits, NumberRule{0, 1e300, true, true});
    if (!reading.value)
        return std::nullopt;
    // Clamped as a double before the cast, since a huge number would not fit an int. With a `max`
    // of 30, "0" becomes 1 and "45" becomes 30.
    return int(std::clamp<double>(*reading.value, 1, max));
}

std::optional<qint64> flashSaleStockOnHand(const std::optional<bool> &trackInventory, const std::optional<bool> &allowBackorder,
                                           const std::optional<QList<double>> &quantities)
{
    // Flags that are not set do not stop the count; only an explicit "not tracked" or "backorder
    // allowed" does. Nothing returned means no stock limit in flashSaleStepOneError.
    if (!quantities || trackInventory == false || allowBackorder == true)
        return std::nullopt;
    double total = 0;
    for (double q : *quantities)
        total += std::max(0.0, q);
    // Rounded down once, after the sum, and a negative entry counts as zero: 3.6, -2 and 1.7 make
    // 5.3, so 5. An empty list gives 0, which refuses every quantity of 1 or more.
    return qint64(std::floor(total));
}

QString flashSaleDaysSuffix(int days)
{
    return days == 1 ? QString() : QStringLiteral("s");
}

} // namespace zv
