/*
 * Pins down how coin JSON becomes model objects: which defaults fill gaps, which odd values are
 * tolerated and which make the read throw. Missing fields are harmless, while a value of the wrong
 * kind is mostly an error, with booleans as the lenient exception. The seller policy is covered
 * apart, since it layers a store's own values over defaults and checks each one when it is asked
 * for.
 */
#include "core/utils/json_read.h"
#include "feature/coin/data/models/coin_models.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

// Parses a literal and reports bad JSON without stopping the test. The result is then an empty
// object, which would read as all defaults, so look at the parse failure first.
QJsonObject coinJson(const char *text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return doc.object();
}

TEST(CoinModels, AnEmptyObjectGivesEveryDefault)
{
    const QJsonObject empty;
    const CoinBalance balance = CoinBalance::fromJson(empty);
    // A missing rate becomes 100, not 0, unlike the coin amounts.
    EXPECT_EQ(balance.redeemRate, 100);
    EXPECT_EQ(balance.available, 0);
    const CoinPromotion promotion = CoinPromotion::fromJson(empty);
    EXPECT_EQ(promotion.type, CoinPromotionType::fixedCoinPrice);
    EXPECT_FALSE(promotion.isActive);
    // Optional fields stay unset, so "no price" can be told from a price of zero.
    EXPECT_FALSE(promotion.coinPrice || promotion.stockLimit || promotion.startsAt || promotion.productId);
    const CoinRiskEvent event = CoinRiskEvent::fromJson(empty);
    EXPECT_FALSE(event.reversed);
    EXPECT_TRUE(event.signals.isEmpty());
    EXPECT_FALSE(event.ipAddress || event.createdAt);
    EXPECT_TRUE(CoinFraudDashboard::fromJson(empty).topRiskyUsers.isEmpty());
    EXPECT_TRUE(CustomerCoinView::fromJson(empty).recent.isEmpty());
    const CoinConfig config = CoinConfig::fromJson(empty);
    EXPECT_TRUE(config.economy.isEmpty() && config.fraud.isEmpty() && config.seller.isEmpty());
    EXPECT_FALSE(CoinCashout::fromJson(empty).bakongAccount);
    EXPECT_EQ(CoinEconomyStats::fromJson(empty).credited30d, 0);
}

TEST(CoinModels, ReadingRules)
{
    struct Case {
        const char *json;
        std::function<bool(const QJsonObject &)> holds; // empty: the read fails
    };
    // Each row pairs a JSON text with a check on the parsed result. A rate of 0 is treated like a
    // missing one and gives 100, while -5 is kept. Fractions are cut, not rounded: 12.9 gives 12.
    // The value 9007199254740993 is 2^53 + 1, which a double cannot hold, so that row passes only
    // if coins are read as integers. An unreadable date gives no date instead of an error.
    const Case cases[] = {
        {R"({"redeem_rate": 0})", [](const QJsonObject &j) { return CoinBalance::fromJson(j).redeemRate == 100; }},
        {R"({"redeem_rate": -5})", [](const QJsonObject &j) { return CoinBalance::fromJson(j).redeemRate == -5; }},
        {R"({"reversed": "true", "flagged": 1, "is_active": "true"})",
         [](const QJsonObject &j) {
             // Only a JSON `true` counts as true; the text "true" and the number 1 read as false
             // without throwing.
             return !CoinRiskEvent::fromJson(j).reversed && !CoinSellerActivity::fromJson(j).flagged
                 && !CoinPromotion::fromJson(j).isActive;
         }},
        {R"({"reversed": true, "flagged": true, "is_active": true})",
         [](const QJsonObject &j) {
             return CoinRiskEvent::fromJson(j).reversed && CoinSellerActivity::fromJson(j).flagged
                 && CoinPromotion::fromJson(j).isActive;
         }},
        {R"({"coins": 12.9})", [](const QJsonObject &j) { return CoinCashout::fromJson(j).coins == 12; }},
        {R"({"coins": 9007199254740993})",
         [](const QJsonObject &j) { return CoinReward::fromJson(j).coins == 9007199254740993LL; }},
        {R"({"created_at": "soon"})", [](const QJsonObject &j) { return !CoinReward::fromJson(j).createdAt; }},
        {R"({"created_at": "2026-12-01T08:00:00Z"})",
         [](const QJsonObject &j) { return CoinReward::fromJson(j).createdAt->timeSpec() == Qt::UTC; }},
        {R"({"signals": [{"code": "velocity", "weight": 40}, "x", null]})",
         [](const QJsonObject &j) {
             // Entries that are not objects are dropped: of the three here, the text and the null
             // go and one signal remains.
             const auto signals = CoinRiskEvent::fromJson(j).signals;
             return signals.size() == 1 && signals[0].code == u"velocity" && signals[0].weight == 40;
         }},
        {R"({"type": "bogo_coins", "title": {"en": "Two for one", "km": "ទិញមួយថែមមួយ"}, "coin_price": 12.5})",
         [](const QJsonObject &j) {
             // The nested title is split into one field per language, and the fractional price
             // 12.5 is cut to 12.
             const CoinPromotion p = CoinPromotion::fromJson(j);
             return p.type == CoinPromotionType::bogoCoins && p.titleKm == u"ទិញមួយថែមមួយ" && p.coinPrice == 12;
         }},
        {R"({"_id": 5, "status": null})",
         [](const QJsonObject &j) { return CoinCashout::fromJson(j).id == u"5" && CoinCashout::fromJson(j).status.isEmpty(); }},
        {R"({"customer": {"name": "សុខា"}, "balance": {"coins": 250, "usd": 2.5, "khr": 10250}})",
         [](const QJsonObject &j) {
             // Name and amounts come from two nested objects and end up side by side in one flat
             // view.
             const CustomerCoinView v = CustomerCoinView::fromJson(j);
             return v.name == u"សុខា" && v.coins == 250 && v.khr == 10250 && v.usd == 2.5;
         }},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(c.holds(coinJson(c.json))) << c.json;

    const char *failing[] = {R"({"coins": "12"})", R"({"flow_30d": []})", R"({"signals": {}})", R"({"fee_coins": true})"};
    for (const char *text : failing) {
        const QJsonObject j = coinJson(text);
        // All three readers run in one block, and the first throw ends it, so a row passes as soon
        // as one of them rejects the text. The two checks after the loop name the exact reader for
        // "flow_30d" and for text in "coins".
        EXPECT_THROW(
            {
                CoinCashout::fromJson(j);
                CoinEconomyStats::fromJson(j);
                CoinRiskEvent::fromJson(j);
            },
            json::JsonReadError)
            << text;
    }
    EXPECT_THROW(CoinEconomyStats::fromJson(coinJson(R"({"flow_30d": []})")), json::JsonReadError);
    EXPECT_THROW(CoinReward::fromJson(coinJson(R"({"coins": "12"})")), json::JsonReadError);
}

TEST(CoinModels, CashoutCountsAndPolicyView)
{
    // A null status entry counts as 0 but is still kept, hence the size of 2. A bare number in
    // place of the object with "count" is rejected.
    const CoinSellerActivity activity =
        CoinSellerActivity::fromJson(coinJson(R"({"cashouts_by_status": {"pending": {"count": 3}, "paid": null}})"));
    EXPECT_EQ(activity.cashouts(QStringLiteral("pending")), 3);
    EXPECT_EQ(activity.cashouts(QStringLiteral("paid")), 0);
    EXPECT_EQ(activity.cashoutsByStatus.size(), 2);
    EXPECT_THROW(CoinSellerActivity::fromJson(coinJson(R"({"cashouts_by_status": {"x": 5}})")), json::JsonReadError);

    // Each limit is taken from the policy, then the defaults, then a built-in value. The daily
    // limit is null in the policy, so the default 20 applies; the weekly 50 wins over 100; the
    // promotion limit is in neither and gives 0. Withdrawal, also in neither, is allowed.
    const CoinSellerPolicyView overridden = CoinSellerPolicyView::fromJson(coinJson(
        R"({"defaults": {"daily_reward_limit": 20, "weekly_reward_limit": 100, "flagged": true},
            "policy": {"daily_reward_limit": null, "weekly_reward_limit": 50, "flagged": true, "flag_reason": "spam"}})"));
    EXPECT_EQ(overridden.dailyRewardLimit(), 20);
    EXPECT_EQ(overridden.weeklyRewardLimit(), 50);
    EXPECT_EQ(overridden.maxActivePromotions(), 0);
    EXPECT_TRUE(overridden.withdrawalEnabled());
    EXPECT_TRUE(overridden.flagged());
    EXPECT_EQ(overridden.flagReason(), u"spam");

    const CoinSellerPolicyView defaultsOnly =
        CoinSellerPolicyView::fromJson(coinJson(R"({"defaults": {"flagged": true, "flag_reason": "x", "withdrawal_enabled": false}})"));
    // The flag and its reason come from the store's own policy only, so a flag in the defaults
    // marks nobody. The withdrawal switch does fall back to the defaults.
    EXPECT_FALSE(defaultsOnly.flagged());
    EXPECT_TRUE(defaultsOnly.flagReason().isEmpty());
    EXPECT_FALSE(defaultsOnly.withdrawalEnabled());

    // A value of the wrong kind fails the read of that property, not the record.
    const CoinSellerPolicyView wrong = CoinSellerPolicyView::fromJson(coinJson(R"({"policy": {"daily_reward_limit": "5"}})"));
    EXPECT_THROW(wrong.dailyRewardLimit(), json::JsonReadError);
    EXPECT_EQ(coinPromotionTypeFromApi(QString()), CoinPromotionType::fixedCoinPrice);
    EXPECT_EQ(toString(CoinPromotionType::bonusCoins), u"CoinPromotionType.bonusCoins");
}

} // namespace
} // namespace zv
