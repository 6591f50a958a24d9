#pragma once

#include "core/utils/ordered_json.h"
#include "feature/coin/data/models/coin_models.h"

#include <QColor>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

// The withdrawal fee as the console shows it: the stored fraction's shortest decimal text with
// the point moved two places right, a whole result keeping ".0" (0.07 shows "7.0", 0.025 "2.5").
// Moving the point in the text, not multiplying, keeps 0.07 from showing 7.000000000000001.
QString coinFeePercentText(double fraction);
// The typed percentage back as the stored fraction, the point moved two places left before the
// number is read ("5" gives 0.05, "7.25" 0.0725); none when the text is no decimal number.
std::optional<double> coinFeeFraction(const QString &typed);

// A policy figure as typed: an integer or a decimal number, blanks around it allowed.
std::optional<QJsonValue> coinPolicyNumber(const QString &typed);

// One field of the policy form.
struct CoinPolicyField {
    const char *section; // "economy", "fraud" or "seller"
    const char *key;
    QString text;        // as typed
    QString shown;       // as filled from the policy
    bool stored = false; // the policy held the key
};
// The eight fields in the order of the screen, filled from the policy (0 for a key it lacks).
QList<CoinPolicyField> coinPolicyFields(const CoinConfig &config);
// {"economy": {...}, "fraud": {...}, "seller": {...}}: a field that does not parse is left out,
// and so is one the policy lacked that still shows the 0 it was filled with.
json::OrderedObject coinPolicyBody(const QList<CoinPolicyField> &fields);

// The share of the 30 days' flow each bar fills: figure / (credited + debited), the two adding
// up to 1 whatever their size; no flow gives two empty bars, a negative figure counts as none.
std::pair<double, double> coinFlowFractions(qint64 credited, qint64 debited);
// A metric tile's width-to-height ratio from its width: 1.85 from 200, 1.7 from 150, else 1.45.
double coinMetricRatio(double tileWidth);

// "coin.admin.status.<status>"; an unknown or empty status reads as pending.
const char *coinCashoutStatusKey(const QString &status);
QColor coinCashoutStatusColour(const QString &status);
// The label of an action; any other text is given back unchanged.
QString coinCashoutActionLabel(const QString &action);

// The band a score falls in: "block" from 71, "review" from 31, else "normal".
QString coinScoreBand(qint64 score);
// Red for "block", amber for "review", green for "normal" and any other band.
QColor coinBandColour(const QString &band);
// "device  ·  ip", a dash for either that is missing.
QString coinDeviceLine(const std::optional<QString> &deviceId, const std::optional<QString> &ipAddress);

// A store's limit as typed: a whole number, blanks around it allowed; none for a blank, a
// decimal or letters.
std::optional<qint64> coinStoreLimit(const QString &typed);

// The mint-and-burn form's input, trimmed, when a 24-character user, a whole number of at
// least one coin and a reason are given.
struct CoinMintInput {
    QString userId;
    qint64 coins = 0;
    QString reason;
};
std::optional<CoinMintInput> coinMintInput(const QString &userId, const QString &coins, const QString &reason);

} // namespace zv
