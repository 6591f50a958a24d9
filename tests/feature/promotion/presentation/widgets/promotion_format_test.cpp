/*
 * Pins the rules behind the coupon and flash-sale widgets: counts, badge texts and colours, grid
 * and divider geometry, form validation and the bulk request body. Most tests walk a table of
 * inputs with expected results, chosen on both sides of a limit, and print the failing row's
 * input. The fixture loads the translator and fixes the default locale before each test, and
 * supplies one fixed clock for the functions that depend on the time. Where a text is translated,
 * the expected side is built with the same keys, so wording can change without touching the
 * checks.
 */
#include "core/services/translator.h"
#include "core/utils/api_date_time.h"
#include "feature/promotion/presentation/widgets/coupon_card.h"
#include "feature/promotion/presentation/widgets/coupon_forms.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

namespace zv {
namespace {

class PromotionFormatTest : public ::testing::Test {
protected:
    // The translator and the default locale are process-wide, so they are set again before each
    // test instead of being inherited from one that ran earlier. Expected texts such as
    // "$1,234.50" are written in US English form.
    void SetUp() override
    {
        Translator::instance().load();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // Only status and validity are set; the rest keeps its defaults. An absent start or end leaves
    // that side of the period open.
    static Coupon coupon(CouponStatus status, std::optional<QDateTime> start, std::optional<QDateTime> end)
    {
        Coupon c;
        c.status = status;
        c.startAt = start;
        c.endAt = end;
        return c;
    }
    // Local time, since no time zone is given. Being fixed, it keeps the counts and calendar
    // ranges the same on whatever day the tests run.
    const QDateTime now = QDateTime(QDate(2026, 6, 15), QTime(10, 0));
};

TEST_F(PromotionFormatTest, BadgesCountActiveAndUpcomingCouponsAgainstTheClock)
{
    const QDateTime past = now.addDays(-2), future = now.addDays(2);
    // Dates come before status for upcoming coupons: a start two days ahead counts as upcoming
    // even when the coupon is inactive. Active needs both the status and a period that contains
    // now. The fifth row runs from 13 to 14 June, over a day before now, so it counts in neither,
    // and nor does an inactive coupon inside its period.
    const struct {
        Coupon coupon;
        int active, upcoming;
    } cases[] = {
        {coupon(CouponStatus::active, std::nullopt, std::nullopt), 1, 0},
        {coupon(CouponStatus::active, past, future), 1, 0},
        {coupon(CouponStatus::active, future, std::nullopt), 0, 1},
        {coupon(CouponStatus::inactive, future, std::nullopt), 0, 1},
        {coupon(CouponStatus::active, past, past.addDays(1)), 0, 0},
        {coupon(CouponStatus::inactive, past, future), 0, 0},
    };
    for (const auto &c : cases) {
        // One coupon at a time keeps each count at 0 or 1, so a failure points at a single row.
        const PromotionCounts counts = promotionCounts({c.coupon}, {}, now);
        EXPECT_EQ(counts.couponsActive, c.active) << c.coupon.toString().toStdString();
        EXPECT_EQ(counts.couponsUpcoming, c.upcoming) << c.coupon.toString().toStdString();
    }
    QList<FlashSale> sales;
    // Only the status is set on these sales, so it alone separates them: ended and cancelled ones
    // add to neither count.
    for (FlashSaleStatus s : {FlashSaleStatus::active, FlashSaleStatus::active, FlashSaleStatus::scheduled, FlashSaleStatus::ended,
                              FlashSaleStatus::cancelled}) {
        FlashSale sale;
        sale.status = s;
        sales.append(sale);
    }
    const PromotionCounts counts = promotionCounts({}, sales, now);
    EXPECT_EQ(counts.salesActive, 2);
    EXPECT_EQ(counts.salesUpcoming, 1);
}

TEST_F(PromotionFormatTest, HeaderOpacitiesFollowTheExpansion)
{
    // The values fit two straight ramps clamped to 0 and 1. Title follows (t - 0.15) / 0.65, so
    // 0.5 gives 0.35 / 0.65 = 0.538; stats follow (t - 0.05) / 0.75, so 0.15 gives 0.1 / 0.75 =
    // 0.133. While collapsing, the title is therefore gone before the stats are.
    const struct {
        double t, title, stats;
    } cases[] = {{1, 1, 1}, {0.5, 0.538, 0.6}, {0.15, 0, 0.133}, {0, 0, 0}};
    for (const auto &c : cases) {
        const PromotionHeaderOpacity o = promotionHeaderOpacity(c.t);
        EXPECT_NEAR(o.title, c.title, 0.001) << c.t;
        EXPECT_NEAR(o.stats, c.stats, 0.001) << c.t;
    }
}

TEST_F(PromotionFormatTest, CardBadgeUsageAndValidityTexts)
{
    Coupon percent;
    percent.discountType = QStringLiteral("percent");
    percent.amount = 15;
    EXPECT_EQ(couponDiscountBadge(percent), QStringLiteral("15% ") + t("promotion.coupon.card.off"));
    EXPECT_EQ(couponAccent(percent), QColor(0xFF2563EB));
    // The badge has no room for a fraction: 12.5 shows as 12%. This value alone does not tell
    // cutting off from rounding half to even.
    percent.amount = 12.5;
    EXPECT_EQ(couponDiscountBadge(percent), QStringLiteral("12% ") + t("promotion.coupon.card.off"));
    Coupon fixed;
    fixed.discountType = QStringLiteral("fixed");
    fixed.amount = 5;
    EXPECT_EQ(couponDiscountBadge(fixed), QStringLiteral("$5.00 ") + t("promotion.coupon.card.off"));
    EXPECT_EQ(couponAccent(fixed), QColor(0xFF059669));
    EXPECT_EQ(promotionDecimals(20), u"20.00");

    // A limit of 0 means the same as no limit. The percentage is rounded (2 of 3 gives 67, 1 of
    // 200 gives 1) and capped, so 12 of 10 stays at 100; a missing used count is taken as 0. The
    // warning starts above 90: 9 of 10 has none, 91 of 100 has it.
    const struct {
        std::optional<qint64> used, limit;
        bool limited;
        int percent;
        bool warning;
    } usage[] = {
        {5, 0, false, 0, false},          {5, std::nullopt, false, 0, false}, {9, 10, true, 90, false},
        {10, 10, true, 100, true},        {12, 10, true, 100, true},          {std::nullopt, 4, true, 0, false},
        {2, 3, true, 67, false},          {1, 200, true, 1, false},           {91, 100, true, 91, true},
    };
    for (const auto &u : usage) {
        Coupon c;
        c.usedCount = u.used;
        c.usageLimit = u.limit;
        const CouponUsage got = couponUsage(c);
        EXPECT_EQ(got.limited, u.limited) << u.used.value_or(-1) << "/" << u.limit.value_or(-1);
        EXPECT_EQ(got.percent, u.percent) << u.used.value_or(-1) << "/" << u.limit.value_or(-1);
        EXPECT_EQ(got.warning, u.warning) << u.used.value_or(-1) << "/" << u.limit.value_or(-1);
    }

    const QDateTime may1(QDate(2024, 5, 1), QTime(0, 0)), may31(QDate(2024, 5, 31), QTime(0, 0));
    EXPECT_EQ(couponValidityText(coupon(CouponStatus::active, may1, may31)), QStringLiteral("01 May 2024 \u2013 31 May 2024"));
    EXPECT_EQ(couponValidityText(coupon(CouponStatus::active, std::nullopt, may31)),
              t("promotion.coupon.card.validity.until", {{"date", QStringLiteral("31 May 2024")}}));
    EXPECT_EQ(couponValidityText(coupon(CouponStatus::active, std::nullopt, std::nullopt)), t("promotion.coupon.card.validity.none"));
    // A start held in UTC shows the local day it falls on.
    EXPECT_EQ(promotionDay(may1.toUTC()), u"01 May 2024");
}

TEST_F(PromotionFormatTest, GridColumnsByListWidthAndWindow)
{
    // The window width matters as well as the list's own: 1200 available in a window of 800 still
    // gives two columns. Growing from 1700 to 2400 adds none beyond three.
    const struct {
        int available, window, columns;
    } cases[] = {{1000, 1366, 2}, {1100, 1366, 2}, {1700, 1800, 3}, {2400, 2500, 3}, {776, 800, 2}, {1200, 800, 2}, {476, 500, 1}};
    for (const auto &c : cases)
        EXPECT_EQ(couponGridColumns(c.available, c.window), c.columns) << c.available << " in " << c.window;
    // The step is inclusive: 900 already takes the larger ratio.
    EXPECT_DOUBLE_EQ(couponTileRatio(900), 1.65);
    EXPECT_DOUBLE_EQ(couponTileRatio(899), 1.55);
}

TEST_F(PromotionFormatTest, MoneySegmentsAndAmountPrefix)
{
    EXPECT_EQ(promotionMoney(1234.5), u"$1,234.50");
    EXPECT_EQ(promotionMoney(0), u"$0.00");
    EXPECT_EQ(couponSegmentText(7, 45), u"7 (45.0%)");
    EXPECT_EQ(couponSegmentText(3, 12.5), u"3 (12.5%)");
    EXPECT_EQ(couponSegmentText(1, 33.33), u"1 (33.33%)");
    // Keeps the longest start that is digits, then optionally a dot and up to two decimals. Extra
    // decimals are cut, not rounded, and "12." survives so that typing can go on. ".5" keeps
    // nothing because a digit must come first. No upper limit applies here, hence "150" stays
    // whole.
    const std::pair<const char *, const char *> prefixes[] = {{"12.345", "12.34"}, {".5", ""},  {"12.", "12."},
                                                              {"150", "150"},     {"1a2", "1"}, {"", ""}};
    for (const auto &[typed, kept] : prefixes)
        EXPECT_EQ(promotionAmountPrefix(QString::fromLatin1(typed)), QString::fromLatin1(kept)) << typed;
}

TEST_F(PromotionFormatTest, ADividerHasThirtyDashesAtAnyWidth)
{
    for (double width : {300.0, 900.0}) {
        const QList<QRectF> dashes = CouponCard::dashRects(width);
        ASSERT_EQ(dashes.size(), 30) << width;
        // Thirty dashes and thirty equal gaps share the width, 60 units in all. At 300 a unit is
        // 5, and the last dash, index 29, starts at 2 * 29 = 58 units, or 290, leaving one gap at
        // the end.
        EXPECT_DOUBLE_EQ(dashes.first().width(), width / 60);
        EXPECT_DOUBLE_EQ(dashes.last().left(), 58 * width / 60);
    }
}

TEST_F(PromotionFormatTest, WizardFieldRules)
{
    // An empty key means no error, and each row breaks at most one rule. Name and code are trimmed
    // first, so " ab " counts as two characters and is too short while "ABC" passes. The cap of
    // 100 is inclusive and holds for percentages only.
    const struct {
        const char *name, *code, *amount, *type;
        const char *nameKey, *codeKey, *amountKey;
    } cases[] = {
        {"  ", "ABC", "5", "percent", "promotion.coupon.wizard.validation.name_required", "", ""},
        {"N", " ab ", "5", "percent", "", "promotion.coupon.wizard.validation.code_min", ""},
        {"N", "ABC", "0", "percent", "", "", "promotion.coupon.wizard.validation.amount_invalid"},
        {"N", "ABC", "0", "fixed", "", "", "promotion.coupon.wizard.validation.amount_invalid"},
        {"N", "ABC", "", "fixed", "", "", "promotion.coupon.wizard.validation.amount_invalid"},
        {"N", "ABC", "100.5", "percent", "", "", "promotion.coupon.wizard.validation.amount_max_percent"},
        {"N", "ABC", "100", "percent", "", "", ""},
        {"N", "ABC", "1000", "fixed", "", "", ""},
        {"N", "ABC", "150", "fixed", "", "", ""},
    };
    for (const auto &c : cases) {
        const CouponWizardErrors e = couponWizardErrors(QString::fromLatin1(c.name), QString::fromLatin1(c.code),
                                                        QString::fromLatin1(c.amount), QString::fromLatin1(c.type));
        EXPECT_EQ(e.name, QString::fromLatin1(c.nameKey)) << c.name;
        EXPECT_EQ(e.code, QString::fromLatin1(c.codeKey)) << c.code;
        EXPECT_EQ(e.amount, QString::fromLatin1(c.amountKey)) << c.amount << " " << c.type;
    }
}

TEST_F(PromotionFormatTest, GeneratedCodesDrawOnlyFromTheAlphabet)
{
    const QString alphabet = QString::fromUtf16(couponCodeAlphabet);
    ASSERT_EQ(alphabet.size(), 32);
    quint32 next = 0;
    // A predictable source: the indices run 5, 10, 15, 20, 25, 30, 3, 8. It also checks that each
    // draw asks for a number below the alphabet's size.
    const QString code = couponGenerateCode([&](quint32 bound) {
        EXPECT_EQ(bound, 32u);
        return (next += 5) % bound;
    });
    ASSERT_EQ(code.size(), 8);
    for (QChar c : code)
        EXPECT_TRUE(alphabet.contains(c)) << code.toStdString();
    // Even a source that answers out of range stays inside the alphabet.
    EXPECT_EQ(couponGenerateCode([](quint32) { return 999u; }), QString(8, u'9'));
    // These draws are random, so the loop makes a stray character likely to show up but cannot
    // prove there is none.
    for (int i = 0; i < 50; ++i) {
        const QString drawn = couponGenerateCode(couponSystemRandom());
        for (QChar c : QStringLiteral("IO01"))
            EXPECT_FALSE(drawn.contains(c)) << drawn.toStdString();
    }
}

TEST_F(PromotionFormatTest, BulkRulesAndBody)
{
    // Count and discount type are left at their defaults, which the body below shows as 10 and
    // percent. The prefix goes out trimmed and in capitals. The body is compared as exact text, so
    // field order, the ".0" on a whole amount and the absence of unset optional fields all matter.
    CouponBulkInput ok;
    ok.name = QStringLiteral("Water Festival");
    ok.prefix = QStringLiteral(" ab ");
    ok.amount = QStringLiteral("10");
    EXPECT_TRUE(couponBulkErrors(ok).ok());
    EXPECT_EQ(QString::fromUtf8(couponBulkBody(ok).toJson()),
              u"{\"name\":\"Water Festival\",\"code_prefix\":\"AB\",\"count\":10,\"discount_type\":\"percent\",\"amount\":10.0}");

    // Both ends of each range are tried: prefix length 2 to 16, count 1 to 5000, percentage up to
    // 100. An empty count is an error, not a fallback to the default.
    const struct {
        const char *prefix, *count, *amount, *type;
        bool prefixOk, countOk;
        const char *amountKey;
    } cases[] = {
        {"A", "10", "5", "percent", false, true, ""},
        {"ABCDEFGHIJKLMNOPQ", "10", "5", "percent", false, true, ""},
        {"ABCDEFGHIJKLMNOP", "10", "5", "percent", true, true, ""},
        {"AB", "0", "5", "percent", true, false, ""},
        {"AB", "5001", "5", "percent", true, false, ""},
        {"AB", "", "5", "percent", true, false, ""},
        {"AB", "1", "5", "percent", true, true, ""},
        {"AB", "5000", "100", "percent", true, true, ""},
        {"AB", "10", "100.01", "percent", true, true, "promotion.coupon.bulk_generate.validation.amount_max_percent"},
        {"AB", "10", "250", "fixed", true, true, ""},
        {"AB", "10", "0", "fixed", true, true, "promotion.coupon.bulk_generate.validation.amount_invalid"},
    };
    for (const auto &c : cases) {
        CouponBulkInput in = ok;
        in.prefix = QString::fromLatin1(c.prefix);
        in.count = QString::fromLatin1(c.count);
        in.amount = QString::fromLatin1(c.amount);
        in.discountType = QString::fromLatin1(c.type);
        const CouponBulkErrors e = couponBulkErrors(in);
        EXPECT_EQ(e.prefix.isEmpty(), c.prefixOk) << c.prefix;
        EXPECT_EQ(e.count.isEmpty(), c.countOk) << c.count;
        EXPECT_EQ(e.amount, QString::fromLatin1(c.amountKey)) << c.amount;
    }

    CouponBulkInput full = ok;
    full.startAt = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    full.usageLimit = QStringLiteral("3");
    full.minOrderTotal = QStringLiteral("12.5");
    // Not a number, so no limit can be read from it; the ending checked below leaves no place for
    // such an entry after usage_limit.
    full.perUserLimit = QStringLiteral("x");
    const QString body = QString::fromUtf8(couponBulkBody(full).toJson());
    // The expected time goes through the same UTC conversion, so the check holds in whatever time
    // zone the machine uses.
    EXPECT_TRUE(body.contains(u"\"start_at\":\"" + toApiUtcString(*full.startAt) + u'"')) << body.toStdString();
    EXPECT_FALSE(body.contains(u"end_at"));
    EXPECT_TRUE(body.endsWith(u"\"usage_limit\":3,\"min_order_total\":12.5}")) << body.toStdString();

    // Money goes out as whole cents, rounded once; a percentage stays as typed.
    CouponBulkInput fixed = ok;
    fixed.discountType = QStringLiteral("fixed");
    // As a double, 2.755 lies just below the half cent, and so does 1000.555 on the next line;
    // plain two-decimal formatting would give 2.75 and 1000.55. The comma in "1,000.555" is
    // accepted as a thousands separator.
    fixed.amount = QStringLiteral("2.755");
    fixed.minOrderTotal = QStringLiteral("1,000.555");
    const QByteArray cents = couponBulkBody(fixed).toJson();
    EXPECT_TRUE(cents.contains("\"amount\":2.76,")) << cents.constData();
    EXPECT_TRUE(cents.endsWith("\"min_order_total\":1000.56}")) << cents.constData();
    // A comma followed by one digit is no thousands group, so the text is refused rather than read
    // as 15 or 1.5.
    fixed.amount = QStringLiteral("1,5");
    EXPECT_EQ(couponBulkErrors(fixed).amount, QStringLiteral("promotion.coupon.bulk_generate.validation.amount_invalid"));
    EXPECT_EQ(couponAmountValue(QStringLiteral("12.345"), QStringLiteral("percent")), 12.345);
}

TEST_F(PromotionFormatTest, CalendarsOpenInsideTheirRange)
{
    // The range opens the day before now, here 14 June. A chosen date earlier than that is moved
    // up to the first day, so the calendar never starts outside its range; 1 July lies inside and
    // is kept.
    const CouponCalendarRange early = couponCalendarRange(now, QDate(2026, 1, 1));
    EXPECT_EQ(early.first, QDate(2026, 6, 14));
    EXPECT_EQ(early.initial, QDate(2026, 6, 14));
    EXPECT_EQ(early.last, QDate(2100, 1, 1));
    EXPECT_EQ(couponCalendarRange(now, QDate(2026, 7, 1)).initial, QDate(2026, 7, 1));
}

} // namespace
} // namespace zv
