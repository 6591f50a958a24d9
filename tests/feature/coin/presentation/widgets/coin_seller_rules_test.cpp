/*
 * Pins the rules behind the seller's coin forms and figures: reading typed integers, checking a
 * promotion and building its request body, bounding the date picker, formatting amounts, and
 * checking a reward and reading its answer. The promotion tests feed one input both to the error
 * check and to the body builder, which must agree on what is acceptable. Number texts depend on
 * the default locale, so the fixture fixes it for each test.
 */
#include "core/utils/api_date_time.h"
#include "feature/coin/presentation/widgets/coin_seller_rules.h"

#include <QJsonDocument>
#include <QLocale>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Runs each test under US English and puts the earlier default locale back. The default belongs to
// the whole process, so without the restore later tests would inherit it.
class CoinSellerRulesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A default-constructed QLocale copies the current default, so it has to be taken before
        // setDefault replaces it.
        saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(saved); }
    QLocale saved;
};

TEST_F(CoinSellerRulesTest, AmountsAreIntegerLiteralsOfAtLeastOneNeverOctal)
{
    // Hexadecimal is read ("0x1F" is 31), but a leading zero does not mean octal: "017" is 17, not
    // 15. The upper bound is 100000000 inclusive, and a number too long for 64 bits gives no value
    // instead of wrapping.
    const struct {
        const char *text;
        std::optional<qint64> amount;
    } cases[] = {{"0", std::nullopt},   {"-3", std::nullopt},  {"2.5", std::nullopt}, {"x", std::nullopt},
                 {"", std::nullopt},    {" 15 ", 15},          {"0x1F", 31},          {"0X1f", 31},
                 {"017", 17},           {"+4", 4},             {"0x", std::nullopt},  {"1e3", std::nullopt},
                 {"0x-1", std::nullopt}, {"99999999999999999999", std::nullopt},       {"1 000", std::nullopt},
                 {"100000000", 100000000}, {"100000001", std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(coinPromotionAmountOf(QString::fromLatin1(c.text)), c.amount) << c.text;
    // The parser itself lets zero and negatives through; the lower bound of one is added by
    // coinPromotionAmountOf.
    EXPECT_EQ(parseCoinInteger(QStringLiteral("-3")), -3);
    EXPECT_EQ(parseCoinInteger(QStringLiteral("0")), 0);
}

TEST_F(CoinSellerRulesTest, PromotionBodiesFollowTheServiceKeyOrder)
{
    // Both times are local midnights. The expected texts further down come from toApiUtcString, so
    // the test holds in whatever zone it runs.
    const QDateTime start(QDate(2026, 3, 7), QTime(0, 0));
    const QDateTime end(QDate(2026, 4, 1), QTime(0, 0));
    CoinPromotionInput create;
    create.amount = QStringLiteral("15");
    create.titleEn = QStringLiteral(" Iced Coffee ");
    CoinPromotionInput withProduct = create;
    withProduct.productId = QStringLiteral(" p1 ");
    withProduct.stockLimit = QStringLiteral(" 40 ");
    withProduct.perUserLimit = QStringLiteral("2");
    CoinPromotionInput bogo;
    bogo.type = CoinPromotionType::bogoCoins;
    bogo.amount = QStringLiteral("2");
    bogo.productId = QStringLiteral("p9");
    bogo.startsAt = start;
    bogo.endsAt = end;
    bogo.active = false;
    // A limit of spaces counts as not given, so the body below has no stock_limit.
    bogo.stockLimit = QStringLiteral("  ");
    const QString startText = toApiUtcString(start), endText = toApiUtcString(end);
    // The type picks the amount's key: coin_price for the default type, bogo_coins for the other.
    // The edit body carries is_active but neither type nor product_id, although the input has a
    // product. Titles, ids and limits are trimmed, and "km" is sent even when empty.
    const struct {
        const char *name;
        CoinPromotionInput input;
        bool edit;
        QString json;
    } cases[] = {
        {"create", create, false, QStringLiteral(R"({"title":{"en":"Iced Coffee","km":""},"coin_price":15,"type":"fixed_coin_price"})")},
        {"create with product", withProduct, false,
         QStringLiteral(R"({"title":{"en":"Iced Coffee","km":""},"coin_price":15,"stock_limit":40,"per_user_limit":2,)"
                        R"("type":"fixed_coin_price","product_id":"p1"})")},
        {"edit bogo", bogo, true,
         QStringLiteral(R"({"title":{"en":"","km":""},"bogo_coins":2,"starts_at":")") + startText + QStringLiteral(R"(","ends_at":")")
             + endText + QStringLiteral(R"(","is_active":false})")},
    };
    for (const auto &c : cases) {
        const std::optional<json::OrderedObject> body = coinPromotionBody(c.input, c.edit);
        ASSERT_TRUE(body) << c.name;
        // The JSON is compared as text, so a changed key order fails even when the content is
        // equal.
        EXPECT_EQ(QString::fromUtf8(body->toJson()), c.json) << c.name;
    }
}

TEST_F(CoinSellerRulesTest, AFormThatCannotBeIsRefusedWithItsReason)
{
    const QDateTime day(QDate(2026, 3, 7), QTime(0, 0));
    // A limit may be 0 where an amount may not. An end on the start day (offset 0) is accepted,
    // and one day earlier is refused.
    const struct {
        const char *amount;
        const char *stock;
        const char *perUser;
        int endAfterStartDays;
        const char *error; // nullptr: accepted
    } cases[] = {
        {"15", "", "", 0, nullptr},
        {"15", "0", "3", 30, nullptr},
        {"0", "", "", 0, "coin.promotion_form.amount_invalid"},
        {"15", "abc", "", 0, "coin.promotion_form.limit_invalid"},
        {"15", "", "2.5", 0, "coin.promotion_form.limit_invalid"},
        {"15", "-1", "", 0, "coin.promotion_form.limit_invalid"},
        {"15", "", "", -1, "coin.promotion_form.dates_invalid"},
    };
    for (const auto &c : cases) {
        CoinPromotionInput input;
        input.amount = QString::fromLatin1(c.amount);
        input.stockLimit = QString::fromLatin1(c.stock);
        input.perUserLimit = QString::fromLatin1(c.perUser);
        input.startsAt = day;
        input.endsAt = day.addDays(c.endAfterStartDays);
        const std::optional<const char *> error = coinPromotionError(input);
        SCOPED_TRACE(std::string(c.amount) + "|" + c.stock + "|" + c.perUser + "|" + std::to_string(c.endAfterStartDays));
        // No error is mapped to the empty string on both sides, so accepted and refused rows go
        // through one comparison.
        EXPECT_EQ(error ? std::string(*error) : std::string(), c.error ? std::string(c.error) : std::string());
        // The body must be withheld in exactly the cases where an error is reported, otherwise a
        // refused form could still be sent.
        EXPECT_EQ(coinPromotionBody(input, false).has_value(), c.error == nullptr);
    }
}

TEST_F(CoinSellerRulesTest, TheCalendarOffersYesterdayToAYearAheadAndClampsWhereItOpens)
{
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 0));
    const QDate first(2026, 6, 14), last(2027, 6, 15);
    // The range depends on now alone. The opening day is today when nothing is chosen, the chosen
    // day when it lies inside, and otherwise the nearer end: 2025-01-01 opens at 2026-06-14, and
    // 2028-01-01 at 2027-06-15.
    const struct {
        std::optional<QDateTime> current;
        QDate initial;
    } cases[] = {{std::nullopt, QDate(2026, 6, 15)},
                 {QDateTime(QDate(2026, 7, 1), QTime(0, 0)), QDate(2026, 7, 1)},
                 {QDateTime(QDate(2025, 1, 1), QTime(0, 0)), first},
                 {QDateTime(QDate(2028, 1, 1), QTime(0, 0)), last}};
    for (const auto &c : cases) {
        const CoinPickerRange range = coinPickerRange(now, c.current);
        EXPECT_EQ(range.first, first);
        EXPECT_EQ(range.last, last);
        EXPECT_EQ(range.initial, c.initial);
    }
    // A day is shown as the local day it was picked on, whatever the zone.
    EXPECT_EQ(coinLocalDay(QDateTime(QDate(2025, 3, 7), QTime(0, 0))), QStringLiteral("2025-03-07"));
}

TEST_F(CoinSellerRulesTest, FiguresAndCellShapes)
{
    EXPECT_EQ(coinGrouped(1234567), QStringLiteral("1,234,567"));
    {
        // In Khmer the balance reads as the dollars beside it do, not "18.450".
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Khmer, QLocale::Cambodia));
        EXPECT_EQ(coinGrouped(18450), QStringLiteral("18,450"));
        // The lines below expect English figures, so the locale goes back here instead of waiting
        // for TearDown.
        QLocale::setDefault(before);
    }
    EXPECT_EQ(coinValueLine(1.5, 6150), QStringLiteral("≈ $1.50  ·  ៛6,150"));
    // A negative amount carries the minus sign U+2212, not the ASCII hyphen, and zero counts as a
    // gain with its plus.
    EXPECT_EQ(coinSignedAmount(-200), QString(QChar(0x2212)) + QStringLiteral("200"));
    EXPECT_EQ(coinSignedAmount(0), QStringLiteral("+0"));
    EXPECT_EQ(coinSignedAmount(1500), QStringLiteral("+1,500"));
    // With an empty note the label falls back to the type, its underscore shown as a space. A
    // note, when there is one, wins.
    EXPECT_EQ(coinMovementLabel(CoinTransaction{QStringLiteral("manual_adjust"), -200, QString(), std::nullopt}),
              QStringLiteral("manual adjust"));
    EXPECT_EQ(coinMovementLabel(CoinTransaction{QStringLiteral("earn"), 5, QStringLiteral("Order 7"), std::nullopt}),
              QStringLiteral("Order 7"));
    // Each step includes its lower bound: 149 is still 1.5 while 150 is 1.85, and 199 is still
    // 1.85 while 200 is 2.1.
    for (const auto &[width, ratio] : {std::pair{149.0, 1.5}, {150.0, 1.85}, {199.0, 1.85}, {200.0, 2.1}})
        EXPECT_EQ(coinBalanceCellRatio(width), ratio) << width;
}

TEST_F(CoinSellerRulesTest, RewardFieldsAndAnswers)
{
    // A returned value means refusal. Only the trimmed length of 24 matters here, not the
    // characters, which is why 24 "#" signs pass.
    EXPECT_TRUE(coinRewardCustomerError(QString(23, u'a')));
    EXPECT_TRUE(coinRewardCustomerError(QString(25, u'a')));
    EXPECT_FALSE(coinRewardCustomerError(QStringLiteral("  ") + QString(24, u'#') + QStringLiteral(" ")));
    for (const char *coins : {"0", "-1", "1.5", "x", ""}) {
        // The key's text, not its address: equal literals need not share one.
        const std::optional<const char *> error = coinRewardCoinsError(QString::fromLatin1(coins));
        ASSERT_TRUE(error) << coins;
        EXPECT_STREQ(*error, "coin.seller.rewards.coins_invalid") << coins;
    }
    EXPECT_FALSE(coinRewardCoinsError(QStringLiteral("5")));
    EXPECT_TRUE(coinRewardReasonError(QStringLiteral("   ")));

    // A fraction is cut, not rounded: 1500.9 reads "1500". A string, a null and an absent key all
    // read "-", so an incomplete answer can still be shown.
    const QJsonObject answer = QJsonDocument::fromJson(R"({"customer_new_balance": 1500.9, "remaining_today": "x",
                                                          "remaining_week": null})").object();
    EXPECT_EQ(coinAnswerText(answer, QStringLiteral("customer_new_balance")), QStringLiteral("1500"));
    EXPECT_EQ(coinAnswerText(answer, QStringLiteral("remaining_today")), QStringLiteral("-"));
    EXPECT_EQ(coinAnswerText(answer, QStringLiteral("remaining_week")), QStringLiteral("-"));
    EXPECT_EQ(coinAnswerText(answer, QStringLiteral("absent")), QStringLiteral("-"));
}

} // namespace
} // namespace zv
