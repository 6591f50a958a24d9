/*
 * Pins the rules that turn coin policy numbers into editable text and back, and those that give
 * proportions, colours, text keys and checked mint input. The policy test makes the whole trip: a
 * config becomes a flat list of fields, the texts are edited in place, and the body is rebuilt
 * from that same list. Fields are reached by index, so their order is part of what is checked. No
 * widget or event loop takes part.
 */
#include "feature/coin/presentation/widgets/coin_admin_rules.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CoinAdminRulesTest, TheFeeMovesItsPointInTextBothWays)
{
    // Multiplying by 100 in binary floating point gives 7.000000000000001 for 0.07 and
    // 28.999999999999996 for 0.29, so a plain product could leak such digits into the text. At
    // least one decimal is kept: 1 reads "100.0".
    const struct {
        double stored;
        const char *shown;
    } shown[] = {{0.07, "7.0"}, {0.14, "14.0"}, {0.29, "29.0"}, {0.025, "2.5"}, {0.05, "5.0"}, {0, "0.0"}, {1, "100.0"}, {0.0725, "7.25"}};
    for (const auto &c : shown)
        EXPECT_EQ(coinFeePercentText(c.stored), QLatin1String(c.shown)) << c.stored;
    // The doubles are compared exactly, so "7.25" must give the very value of the literal 0.0725.
    // Outer spaces are dropped, while exponent form is refused although it is a valid number
    // elsewhere.
    const struct {
        const char *typed;
        std::optional<double> stored;
    } saved[] = {{"5", 0.05}, {"7.25", 0.0725}, {"2.5", 0.025}, {" 7.0 ", 0.07}, {"abc", std::nullopt}, {"", std::nullopt}, {"1e2", std::nullopt}};
    for (const auto &c : saved)
        EXPECT_EQ(coinFeeFraction(QLatin1String(c.typed)), c.stored) << c.typed;
}

TEST(CoinAdminRulesTest, ThePolicyBodyLeavesOutWhatDoesNotParseAndWhatThePolicyLacked)
{
    CoinConfig config;
    config.economy = QJsonObject{{QStringLiteral("earn_rate_per_dollar"), 1}, {QStringLiteral("redeem_rate"), 100},
                                 {QStringLiteral("first_purchase_bonus"), 50}, {QStringLiteral("referral_bonus"), 100},
                                 {QStringLiteral("min_order_value_to_earn"), 5}};
    config.seller = QJsonObject{{QStringLiteral("withdrawal_fee_pct"), 0.025}, {QStringLiteral("sale_earn_rate_per_dollar"), 0.5}};
    QList<CoinPolicyField> fields = coinPolicyFields(config);
    // The list does not follow the sections: index 4 is the fraud cap, 5 and 7 are seller values,
    // and the fifth economy value sits between those two at index 6.
    ASSERT_EQ(fields.size(), 8);
    EXPECT_EQ(fields[4].text, QStringLiteral("0")); // no daily cap in the policy
    EXPECT_EQ(fields[5].text, QStringLiteral("2.5"));
    EXPECT_EQ(fields[7].text, QStringLiteral("0.5"));
    // The cap shows "0" but is not sent, so an untouched field never adds a key the policy lacked.
    // Comparing the JSON text also fixes the key order.
    EXPECT_EQ(QString::fromUtf8(coinPolicyBody(fields).toJson()),
              QStringLiteral(R"({"economy":{"earn_rate_per_dollar":1,"redeem_rate":100,"first_purchase_bonus":50,"referral_bonus":100,)"
                             R"("min_order_value_to_earn":5},"fraud":{},"seller":{"withdrawal_fee_pct":0.025,"sale_earn_rate_per_dollar":0.5}})"));

    // An empty text and an unreadable one both drop their key instead of sending 0. The cap, once
    // given a number, is sent, and "5" goes out as the fraction 0.05.
    fields[0].text = QString();
    fields[1].text = QStringLiteral("abc");
    fields[4].text = QStringLiteral("1200");
    fields[5].text = QStringLiteral("5");
    EXPECT_EQ(QString::fromUtf8(coinPolicyBody(fields).toJson()),
              QStringLiteral(R"({"economy":{"first_purchase_bonus":50,"referral_bonus":100,"min_order_value_to_earn":5},)"
                             R"("fraud":{"daily_earn_cap":1200},"seller":{"withdrawal_fee_pct":0.05,"sale_earn_rate_per_dollar":0.5}})"));
    // With nothing left to send, the three sections still appear as empty objects.
    for (CoinPolicyField &f : fields)
        f.text = QString();
    EXPECT_EQ(QString::fromUtf8(coinPolicyBody(fields).toJson()), QStringLiteral(R"({"economy":{},"fraud":{},"seller":{}})"));
}

TEST(CoinAdminRulesTest, FlowShapesStatusesAndMintInput)
{
    // 300 of 400 is 0.75. With both sides zero the shares must be 0, as dividing by the zero total
    // would give NaN, which equals nothing.
    EXPECT_EQ(coinFlowFractions(300, 100), (std::pair{0.75, 0.25}));
    EXPECT_EQ(coinFlowFractions(0, 0), (std::pair{0.0, 0.0}));
    for (const auto &[width, ratio] : {std::pair{200.0, 1.85}, {180.0, 1.7}, {150.0, 1.7}, {120.0, 1.45}})
        EXPECT_EQ(coinMetricRatio(width), ratio) << width;
    // An empty or unknown status falls back to the pending colour and key.
    const struct {
        const char *status;
        QRgb colour;
        const char *key;
    } statuses[] = {{"paid", 0xFF4CAF50, "coin.admin.status.paid"},         {"approved", 0xFF2196F3, "coin.admin.status.approved"},
                    {"rejected", 0xFFF44336, "coin.admin.status.rejected"}, {"", 0xFFFF9800, "coin.admin.status.pending"},
                    {"x", 0xFFFF9800, "coin.admin.status.pending"},         {"pending", 0xFFFF9800, "coin.admin.status.pending"}};
    for (const auto &c : statuses) {
        EXPECT_EQ(coinCashoutStatusColour(QLatin1String(c.status)).rgba(), c.colour) << c.status;
        EXPECT_STREQ(coinCashoutStatusKey(QLatin1String(c.status)), c.key) << c.status;
    }
    EXPECT_EQ(coinCashoutActionLabel(QStringLiteral("other")), QStringLiteral("other"));

    // The id must have exactly 24 characters, so 23 and 25 are tried on either side.
    const QString id(24, u'a');
    EXPECT_FALSE(coinMintInput(QString(23, u'a'), QStringLiteral("5"), QStringLiteral("r")));
    EXPECT_FALSE(coinMintInput(QString(25, u'a'), QStringLiteral("5"), QStringLiteral("r")));
    EXPECT_FALSE(coinMintInput(id, QStringLiteral("10.5"), QStringLiteral("r")));
    EXPECT_FALSE(coinMintInput(id, QStringLiteral("abc"), QStringLiteral("r")));
    // This amount is above 2147483647, the largest 32-bit integer, and must be refused rather than
    // wrapped.
    EXPECT_FALSE(coinMintInput(id, QStringLiteral("99999999999"), QStringLiteral("r")));
    EXPECT_FALSE(coinMintInput(id, QStringLiteral("-5"), QStringLiteral("r")));
    // The comma in "3,000" is ignored but a minus sign is not, otherwise "-3000" would turn into a
    // limit of 3000.
    EXPECT_EQ(coinStoreLimit(QStringLiteral("-3000")), std::nullopt);
    EXPECT_EQ(coinStoreLimit(QStringLiteral("3,000")), 3000);
    EXPECT_EQ(coinStoreLimit(QStringLiteral("x-3")), std::nullopt);
    EXPECT_FALSE(coinMintInput(id, QStringLiteral("5"), QStringLiteral("  ")));
    // The raw id has 27 characters here, so it passes only if trimming comes before the length
    // check.
    const std::optional<CoinMintInput> ok = coinMintInput(QStringLiteral("  ") + id + QStringLiteral(" "), QStringLiteral("25"), QStringLiteral(" gift "));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->userId, id);
    EXPECT_EQ(ok->coins, 25);
    EXPECT_EQ(ok->reason, QStringLiteral("gift"));
}

} // namespace
} // namespace zv
