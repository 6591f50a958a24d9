#pragma once

#include "core/utils/ordered_json.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

// What the flash sale wizard holds when it checks or sends: the four texts as typed and the
// schedule in local time.
struct FlashSaleWizardInput {
    QString productId;
    QString salePrice;
    QString discount;
    QString quantityLimit;
    // What the chosen product holds in stock, when the product says so and sells only what it holds.
    std::optional<qint64> stockOnHand;
    QDateTime startAt;
    QDateTime endAt;
    // An edited sale's stored discount and the text its field was filled with: while the
    // field still holds that text, the stored value is sent, fraction and all.
    std::optional<double> storedDiscount;
    QString filledDiscount;
};

// A new sale starts 30 minutes from now and lasts two hours.
struct FlashSaleSchedule {
    QDateTime startAt;
    QDateTime endAt;
};
FlashSaleSchedule flashSaleProposedSchedule(const QDateTime &now);
// A new start moves an end that lies before it to two hours after it.
FlashSaleSchedule flashSaleWithStart(const FlashSaleSchedule &schedule, const QDateTime &start);

// The translated message of the first failing rule of the product and price step; empty when
// every rule passes.
QString flashSaleStepOneError(const FlashSaleWizardInput &input);
// The end lies strictly after the start.
bool flashSaleScheduleValid(const FlashSaleWizardInput &input);
// The request body in the service's key order.
json::OrderedObject flashSaleWizardBody(const FlashSaleWizardInput &input);

// "MMM d, yyyy  HH:mm" in the default locale.
QString flashSaleTileText(const QDateTime &when);
// The five values of the wizard's summary, as typed; "—" where a text is empty.
struct FlashSaleSummary {
    QString product;
    QString salePrice;
    QString discount;
    QString quantityLimit;
    QString duration;
};
FlashSaleSummary flashSaleSummary(const FlashSaleWizardInput &input, const QString &productName, const QString &productSku);

// The schedule's calendars run from today to 1 January 2100; one whose value lies in the past
// opens on today.
struct FlashSaleCalendarRange {
    QDate first;
    QDate initial;
    QDate last;
};
FlashSaleCalendarRange flashSaleCalendarRange(const QDateTime &now, const QDate &value);

// The boost fields: a whole number within 1..`max`, or nothing when the text is not one.
std::optional<int> flashSaleBoostValue(const QString &text, int max);
// What a boost field holds once typed: its number brought into 1..`max`; nothing while empty.
std::optional<int> flashSaleBoostClamped(const QString &text, int max);
// The most days a boost may run: the whole days left until its sale ends (a part day counts),
// at least one and at most thirty; thirty when the sale's end is not known.
int flashSaleBoostMostDays(const QDateTime &now, const std::optional<QDateTime> &saleEnd);
// What a product holds in stock across its warehouses, when it says (its stock entries given,
// tracked, no selling beyond stock); nothing otherwise.
std::optional<qint64> flashSaleStockOnHand(const std::optional<bool> &trackInventory, const std::optional<bool> &allowBackorder,
                                           const std::optional<QList<double>> &quantities);
// "" for one day, "s" for more.
QString flashSaleDaysSuffix(int days);

} // namespace zv
