#pragma once

#include "core/utils/ordered_json.h"
#include "feature/coin/data/models/coin_models.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace zv {

// An integer literal as typed: blanks around it, then an optional sign and decimal digits, or
// hex digits after "0x". Leading zeros stay decimal ("017" is 17); anything else is none, as is
// a value past 64 bits.
std::optional<qint64> parseCoinInteger(const QString &text);

// The first of the fixed price, the bonus and the bogo amount that is set; 0 without any.
qint64 coinPromotionAmount(const CoinPromotion &promotion);
// "coin.promotion_type.<wire name>".
const char *coinPromotionTypeKey(CoinPromotionType type);

// Whole coins with thousands grouped in the default locale ("#,##0").
QString coinGrouped(qint64 coins);
// A signed movement: U+2212 before a negative amount, "+" before any other, grouped.
QString coinSignedAmount(qint64 amount);
// "≈ $1.50  ·  6,150 ៛"; the dollars are held as a real by the service, shown with two places.
QString coinValueLine(double usd, qint64 khr);
// The note of a movement, or its type with each "_" as a blank when the note is empty.
QString coinMovementLabel(const CoinTransaction &movement);
// A day as the seller reads it: the local day, "yyyy-MM-dd".
QString coinLocalDay(const QDateTime &when);

// The balance tab's cell shape from the cell's width: 1.5 below 150, 1.85 below 200, else 2.1.
double coinBalanceCellRatio(double cellWidth);
// A grid cell's width from the room, the columns and a gap of 12.
double coinCellWidth(int room, int columns, int gap = 12);

// The days the promotion calendar offers from `today`: yesterday up to a year ahead.
struct CoinPickerRange {
    QDate first;
    QDate initial;
    QDate last;
};
// `current` opens the calendar when it lies inside the range; outside it the nearest end
// opens it, and the stored value stays until a day is picked.
CoinPickerRange coinPickerRange(const QDateTime &now, const std::optional<QDateTime> &current);

// What the promotion form holds when it is sent.
struct CoinPromotionInput {
    CoinPromotionType type = CoinPromotionType::fixedCoinPrice;
    QString titleEn;
    QString titleKm;
    QString amount;
    QString productId;
    QString stockLimit;
    QString perUserLimit;
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    bool active = true;
};

// The amount when it is a whole number of at least 1.
std::optional<qint64> coinPromotionAmountOf(const QString &text);
// An empty limit is no limit; anything else must be a whole number of at least 0, sent as typed.
bool coinPromotionLimitValid(const QString &text);
// The message key of the form's first refusal, or none: an amount that is no whole number of
// at least 1, a limit that is given but no whole number of at least 0, an end before its start.
std::optional<const char *> coinPromotionError(const CoinPromotionInput &input);
// The request body in the service's key order; none when the form is refused. An edit never
// sends the type or the product, always the active flag.
std::optional<json::OrderedObject> coinPromotionBody(const CoinPromotionInput &input, bool edit);

// The checks of both reward forms; each gives the message key of its refusal, or none.
std::optional<const char *> coinRewardCustomerError(const QString &text);
std::optional<const char *> coinRewardCoinsError(const QString &text);
std::optional<const char *> coinRewardReasonError(const QString &text);

// A figure of an award answer: a number truncated to an integer; none when it is absent, null
// or not a number (the award was made all the same).
std::optional<qint64> coinAnswerFigure(const QJsonObject &answer, const QString &key);
// The figure as text, "-" when it is missing or not a number.
QString coinAnswerText(const QJsonObject &answer, const QString &key);

} // namespace zv
