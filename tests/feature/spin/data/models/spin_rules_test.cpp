/*
 * Checks the small rule functions behind the spin admin screens, from chance texts and reordering
 * to prize validation and the parsing of typed numbers. They are called directly on records or
 * plain values, so no page is built and no request is sent. Some results are translated texts,
 * which is why the translator is loaded before each test. Many tests are tables of input and
 * expected result, with rows picked at the limits where an answer changes or where two rules
 * compete.
 */
#include "core/services/translator.h"
#include "feature/spin/data/models/spin_admin_models.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/pages/spin_game_editor_page.h"
#include "feature/spin/presentation/pages/spin_games_list_page.h"
#include "feature/spin/presentation/widgets/spin_item_editor_sheet.h"
#include "feature/spin/presentation/widgets/spin_responsive_layout.h"
#include "feature/spin/presentation/widgets/spin_shared.h"

#include <QColor>

#include <gtest/gtest.h>

namespace zv {
namespace {

class SpinRules : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
};

SpinGameDetail spinRulesGame(const QList<std::pair<qint64, bool>> &rows)
{
    SpinGameDetail game;
    for (const auto &[weight, enabled] : rows) {
        SpinItemData item = SpinItemData::empty(game.items.size());
        // The id is the item's starting position as text, taken before the append, so a test can
        // follow an item after it has moved.
        item.id = QString::number(game.items.size());
        item.weight = weight;
        item.isEnabled = enabled;
        game.items.append(item);
    }
    return game;
}

TEST_F(SpinRules, ChanceChipsShowOneDecimal)
{
    const SpinGameDetail game = spinRulesGame({{10, true}, {0, true}, {50, false}, {30, true}});
    QStringList chips;
    for (const SpinItemData &item : game.items)
        chips.append(spinChanceText(game.probability(item)));
    EXPECT_EQ(chips, (QStringList{QStringLiteral("25.0%"), QStringLiteral("0.0%"), QStringLiteral("0.0%"), QStringLiteral("75.0%")}));
    const SpinGameDetail thirds = spinRulesGame({{1, true}, {1, true}, {1, true}});
    EXPECT_EQ(spinChanceText(thirds.probability(thirds.items[0])), QStringLiteral("33.3%"));
    EXPECT_EQ(spinSliceText(3, 8), QStringLiteral("3  ·  37.5%"));
    // A total of 0 gives 0.0% instead of a division by zero, while 3 out of 8 gives 37.5%.
    EXPECT_EQ(spinSliceText(3, 0), QStringLiteral("3  ·  0.0%"));
}

TEST_F(SpinRules, ADropLandsWhereTheListCountsIt)
{
    // `drop` is a gap in the list as it was before the item left it. Moving item 0 to gap 3
    // therefore ends at index 2, giving 1, 2, 0. For item 1 the gaps 1 and 2 both leave the order
    // alone, yet the move still reports success.
    const struct {
        int from, drop;
        QStringList ids;
    } cases[] = {{0, 3, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("0")}},
                 {2, 0, {QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("1")}},
                 {1, 1, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}},
                 {1, 2, {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}}};
    for (const auto &c : cases) {
        SpinGameDetail game = spinRulesGame({{1, true}, {1, true}, {1, true}});
        ASSERT_TRUE(spinMoveItem(game.items, c.from, c.drop));
        QStringList ids;
        for (qsizetype i = 0; i < game.items.size(); ++i) {
            ids.append(*game.items[i].id);
            // The move has to rewrite `order` as well, since it is a field of its own and would
            // otherwise keep the old positions.
            EXPECT_EQ(game.items[i].order, i);
        }
        EXPECT_EQ(ids, c.ids) << c.from << " to " << c.drop;
    }
    SpinGameDetail game = spinRulesGame({{1, true}});
    EXPECT_FALSE(spinMoveItem(game.items, 1, 0));
    // The gap is the number of listed positions the pointer has passed: 100 is beyond 20 and 70,
    // so it gives 2, and 500 is beyond all three.
    EXPECT_EQ(spinDropIndex({20, 70, 120}, 10), 0);
    EXPECT_EQ(spinDropIndex({20, 70, 120}, 100), 2);
    EXPECT_EQ(spinDropIndex({20, 70, 120}, 500), 3);
}

TEST_F(SpinRules, ColourTextsReadAsArgb)
{
    // Six digits get full opacity, and eight are read as alpha, red, green, blue. Three digits are
    // not expanded as in CSS: #FFF is the plain number 0x00000FFF, with alpha 0. Empty or
    // unreadable text falls back to 0xFFFFB300, and surrounding spaces are ignored.
    const std::pair<const char *, QRgb> cases[] = {{"#4CAF50", 0xFF4CAF50}, {"80FF0000", 0x80FF0000}, {" #ffb300 ", 0xFFFFB300},
                                                   {"#FFF", 0x00000FFF},     {"", 0xFFFFB300},         {"xyz", 0xFFFFB300}};
    for (const auto &[text, argb] : cases)
        EXPECT_EQ(spinHex(QString::fromLatin1(text)).rgba(), argb) << text;
}

TEST_F(SpinRules, ScreenClassesFollowTheWindowWidth)
{
    // 949 and 950 lie on either side of the step from tablet to desktop.
    const SpinResponsive tablet = SpinResponsive::forWidth(949);
    EXPECT_TRUE(tablet.isTablet());
    EXPECT_EQ(tablet.maxContentWidth(), 720);
    EXPECT_EQ(tablet.pagePadding(), 24);
    EXPECT_EQ(tablet.listPadding(), QMargins(24, 24, 24, 100));
    EXPECT_TRUE(tablet.useDialogSurface());
    const SpinResponsive desktop = SpinResponsive::forWidth(950);
    EXPECT_EQ(desktop.maxContentWidth(), 1120);
    EXPECT_EQ(desktop.pagePadding(), 32);
    EXPECT_TRUE(desktop.useTwoColumnEditor());
    EXPECT_EQ(desktop.gamesGridColumns(), 2);
    EXPECT_EQ(desktop.statGridColumns(), 4);
    const SpinResponsive phone = SpinResponsive::forWidth(599);
    EXPECT_TRUE(phone.isPhone());
    EXPECT_FALSE(phone.maxContentWidth());
    EXPECT_EQ(phone.pagePadding(), 16);
    EXPECT_EQ(phone.gamesGridColumns(), 1);
    EXPECT_FALSE(phone.useDialogSurface());
    const SpinResponsive watch = SpinResponsive::forWidth(250);
    EXPECT_FALSE(watch.maxContentWidth());
    EXPECT_EQ(watch.pagePadding(), 16);
    EXPECT_EQ(watch.gamesGridColumns(), 1);
    EXPECT_FALSE(watch.useDialogSurface());
    // At 250 the window is no phone, yet isWide() is true for it, so isWide() alone does not
    // promise room for a wide layout.
    EXPECT_FALSE(watch.isPhone());
    EXPECT_TRUE(watch.isWide());
}

TEST_F(SpinRules, ItemRulesAreCheckedInOrder)
{
    const auto coupon = [](const char *type, const char *kind, double value, qint64 days) {
        SpinItemData item = SpinItemData::empty(0);
        item.labelEn = QStringLiteral("Prize");
        item.type = QString::fromLatin1(type);
        item.couponConfig = SpinCouponConfig(QString::fromLatin1(kind), value, days);
        return item;
    };
    SpinItemData unlabelled = SpinItemData::empty(0);
    unlabelled.labelEn = QStringLiteral("  ");
    unlabelled.weight = -1;
    SpinItemData negative = coupon("coins", "percent", 0, 7);
    negative.weight = -1;
    SpinItemData noCoins = SpinItemData::empty(0);
    noCoins.labelEn = QStringLiteral("Coins");
    noCoins.value = 0;
    SpinItemData bare = coupon("coupon", "percent", 0, 0);
    bare.couponConfig.reset();
    // Copied after the settings were reset, so a coupon code is all this item has, and that is
    // enough to be valid.
    SpinItemData coded = bare;
    coded.couponCode = QStringLiteral(" WELCOME ");
    SpinItemData nothing = SpinItemData::empty(0);
    nothing.labelEn = QStringLiteral("Again");
    nothing.type = QStringLiteral("nothing");
    nothing.value = 0;
    nothing.weight = 0;
    // The first broken rule is reported, and nullopt means valid. The unlabelled item also has a
    // bad weight, and the discount with value 0 and 0 days breaks two rules but reports the
    // expiry. A percentage may reach 100 but not 100.5. Free shipping needs no value but still
    // needs an expiry.
    const std::pair<SpinItemData, std::optional<QString>> cases[] = {
        {unlabelled, QStringLiteral("spin_admin.label_en_required")},
        {negative, QStringLiteral("spin_admin.weight_invalid")},
        {noCoins, QStringLiteral("spin_admin.coin_value_required")},
        {bare, QStringLiteral("spin_admin.coupon_required")},
        {coded, std::nullopt},
        {coupon("discount", "percent", 0, 0), QStringLiteral("spin_admin.coupon_expiry_invalid")},
        {coupon("discount", "fixed", 0, 7), QStringLiteral("spin_admin.coupon_value_required")},
        {coupon("coupon", "percent", 100.5, 7), QStringLiteral("spin_admin.coupon_percent_invalid")},
        {coupon("coupon", "percent", 100, 7), std::nullopt},
        {coupon("free_shipping", "free_shipping", 0, 7), std::nullopt},
        {coupon("free_shipping", "free_shipping", 0, 0), QStringLiteral("spin_admin.coupon_expiry_invalid")},
        {nothing, std::nullopt},
    };
    for (const auto &[item, expected] : cases)
        EXPECT_EQ(validateSpinItem(item), expected) << item.type.toStdString() << " " << expected.value_or(QString()).toStdString();
}

TEST_F(SpinRules, ListCardsShowStatusRateAndNetColour)
{
    SpinGameSummary game;
    game.isActive = true;
    // One enabled prize is not enough for a live game; the second makes the difference. Switching
    // isEnabled off pauses the game too, but an inactive game reads as inactive even when it is
    // also disabled.
    game.enabledItemCount = 1;
    EXPECT_EQ(spinGameStatus(game).key, QStringLiteral("spin_admin.status_paused"));
    EXPECT_EQ(spinGameStatus(game).colour.rgba(), 0xFFE0A500);
    game.enabledItemCount = 2;
    EXPECT_EQ(spinGameStatus(game).key, QStringLiteral("spin_admin.status_live"));
    game.isEnabled = false;
    EXPECT_EQ(spinGameStatus(game).key, QStringLiteral("spin_admin.status_paused"));
    game.isActive = false;
    EXPECT_EQ(spinGameStatus(game).key, QStringLiteral("spin_admin.status_inactive"));
    // The rate is a fraction of one, rounded to a whole percent.
    EXPECT_EQ(spinWinRateText(0.456), QStringLiteral("46%"));
    EXPECT_EQ(spinWinRateText(0), QStringLiteral("0%"));
    EXPECT_EQ(spinNetCoinsColour(-5).rgba(), 0xFFD64545);
    EXPECT_EQ(spinNetCoinsColour(0).rgba(), 0xFF2E9E5B);
}

TEST_F(SpinRules, TypeChangesCarryTheCouponValue)
{
    SpinItemData item = SpinItemData::empty(0);
    item.value = 50;
    // Free shipping has no amount, so the 50 is replaced by 0. That 0 is carried on through coupon
    // and back to coins; the 50 is not remembered.
    spinChangeType(item, QStringLiteral("free_shipping"));
    ASSERT_TRUE(item.couponConfig);
    EXPECT_TRUE(item.couponConfig->isFreeShipping());
    EXPECT_EQ(item.value, 0);
    spinChangeType(item, QStringLiteral("coupon"));
    EXPECT_TRUE(item.couponConfig->isPercent());
    EXPECT_EQ(item.couponConfig->discountValue, 0);
    EXPECT_EQ(item.value, 0);
    spinChangeType(item, QStringLiteral("coins"));
    EXPECT_EQ(item.value, 0);
    EXPECT_TRUE(item.couponConfig) << "the settings stay in the record";

    SpinItemData stored = SpinItemData::empty(0);
    stored.type = QStringLiteral("discount");
    stored.value = 3;
    // A coupon type without settings gets a percent discount of 10 for 7 days. Only the settings
    // are filled in; the item's own value of 3 stays.
    spinEnsureCouponConfig(stored);
    EXPECT_TRUE(stored.couponConfig->isPercent());
    EXPECT_EQ(stored.couponConfig->discountValue, 10);
    EXPECT_EQ(stored.couponConfig->expiryDays, 7);
    EXPECT_EQ(stored.value, 3) << "untouched until the type or discount changes";
}

TEST_F(SpinRules, SheetTextsFollowTheirRules)
{
    EXPECT_EQ(spinNumberText(10), QStringLiteral("10"));
    EXPECT_EQ(spinNumberText(2.5), QStringLiteral("2.5"));
    // The text keeps as many digits as it takes to read back the same double, hence the long tail.
    EXPECT_EQ(spinNumberText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(spinMoneyText(std::nullopt), QString());
    EXPECT_EQ(spinMoneyText(0.0), QString());
    EXPECT_EQ(spinMoneyText(25.0), QStringLiteral("25"));
    EXPECT_FALSE(spinParseReal(QStringLiteral("Infinity")));
    EXPECT_FALSE(spinParseReal(QStringLiteral("abc")));
    EXPECT_EQ(spinParseReal(QStringLiteral(" 2.5 ")), 2.5);
    // A sign and surrounding spaces are accepted, but 1.5 is refused rather than cut to 1.
    const std::pair<const char *, std::optional<qint64>> wholes[] = {
        {"-3", -3}, {"+7", 7}, {" 12 ", 12}, {"1.5", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const auto &[text, expected] : wholes)
        EXPECT_EQ(spinParseWhole(QString::fromLatin1(text)), expected) << text;
    EXPECT_EQ(spinCodePrefixOf(QStringLiteral(" vip ")), QStringLiteral("VIP"));
    EXPECT_FALSE(spinCodePrefixOf(QStringLiteral("   ")));

    EXPECT_EQ(spinPreviewAmount(SpinCouponConfig(QStringLiteral("fixed"), 5, 7)), QStringLiteral("$5"));
    EXPECT_EQ(spinPreviewAmount(SpinCouponConfig(QStringLiteral("percent"), 2.5, 7)), QStringLiteral("2.5%"));
    // A minimum of 0 counts as none. A real one is shown with two decimals, unlike the fixed
    // amount above, which reads "$5".
    EXPECT_EQ(spinPreviewMinimum(SpinCouponConfig(QStringLiteral("fixed"), 5, 7, 0.0)), t("spin_admin.preview_no_min"));
    EXPECT_EQ(spinPreviewMinimum(SpinCouponConfig(QStringLiteral("fixed"), 5, 7, 25.0)),
              t("spin_admin.preview_min_spend", {{QStringLiteral("amt"), QStringLiteral("$25.00")}}));
    EXPECT_TRUE(spinIsDark(QColor(0x7E, 0x57, 0xC2)));
    EXPECT_FALSE(spinIsDark(QColor(0xFF, 0xD5, 0x4F)));

    // Names are matched to ids by position. With one name for two ids, the second category falls
    // back to its id, giving (a, A) and (b, b).
    const QList<CategoryModel> selection = spinCategorySelection({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("A")});
    ASSERT_EQ(selection.size(), 2);
    EXPECT_EQ(selection[0].id + selection[0].name, QStringLiteral("aA"));
    EXPECT_EQ(selection[1].id + selection[1].name, QStringLiteral("bb"));
    EXPECT_EQ(selection[1].categoryType, CategoryType::platform);
}

TEST_F(SpinRules, ItemSubtitlesEndInTheValueAboveZero)
{
    SpinItemData item = SpinItemData::empty(0);
    const QString type = spinTypeName(QStringLiteral("coins"));
    const std::pair<double, QString> cases[] = {{2.5, type + QStringLiteral(" · 2.5")}, {10, type + QStringLiteral(" · 10")}, {0, type}};
    for (const auto &[value, expected] : cases) {
        item.value = value;
        EXPECT_EQ(spinItemSubtitle(item), expected);
    }
    EXPECT_EQ(spinWholeNumberProblem(QStringLiteral("1.5")), t("spin_admin.whole_number"));
    // nullopt means no problem. This check looks only at the form of the number; a negative weight
    // is caught by validateSpinItem.
    EXPECT_EQ(spinWholeNumberProblem(QStringLiteral("-3")), std::nullopt);
}

} // namespace
} // namespace zv
