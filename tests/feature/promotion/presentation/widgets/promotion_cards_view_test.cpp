#include "core/services/translator.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "../../promotion_fakes.h"

#include <QApplication>
#include <QScrollBar>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

QString rowId(const Coupon &coupon)
{
    return coupon.id;
}
QString rowId(const FlashSale &sale)
{
    return sale.id;
}
QString cardId(const CouponCard *card)
{
    return card->coupon().id;
}
QString cardId(const FlashSaleCard *card)
{
    return card->sale().id;
}

// The rows whose place each shown card stands on, in the cards' order; a card that shows
// another row than its place's comes out as "card <shown> at <row>".
template <class View, class Rows>
QStringList shownRows(View &view, const Rows &rows)
{
    QStringList out;
    const int top = view.verticalScrollBar()->value();
    for (const auto *card : view.cards()) {
        const QPoint centre = card->geometry().center();
        const int row = view.list().rowAt(centre.x(), centre.y() + top);
        const QString placed = row >= 0 && row < rows.size() ? rowId(rows.at(row)) : QStringLiteral("none");
        out << (cardId(card) == placed ? placed : QStringLiteral("card %1 at %2").arg(cardId(card), placed));
    }
    return out;
}

// Scrolls `view` from its top to its end in wheel steps: at every step each card shows the row
// it stands on, and the cards are the few made for a screen, bound again to the rows that come.
template <class View, class Rows>
void expectRowsThroughTheList(View &view, const Rows &rows)
{
    QScrollBar *bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 4 * view.viewport()->height());
    QSet<const void *> made;
    qsizetype most = 0;
    QSet<QString> seen;
    for (int y = 0; y <= bar->maximum(); y += 120) {
        bar->setValue(y);
        const QStringList shown = shownRows(view, rows);
        for (const QString &id : shown) {
            ASSERT_FALSE(id.startsWith(u"card")) << "at " << y << ": " << id.toStdString();
            seen.insert(id);
        }
        for (const auto *card : view.cards())
            made.insert(card);
        most = std::max(most, view.cards().size());
    }
    EXPECT_EQ(seen.size(), rows.size()) << "every row was shown on the way";
    // A screen and a half either side of it at most: the rest are the same cards bound again.
    EXPECT_LE(made.size(), 2 * most);
}

struct CardsViewCase {
    int width;
    int columns;
};
const CardsViewCase kCardsViewCases[] = {{1366, 2}, {500, 1}};

class PromotionCardsViewTest : public ::testing::TestWithParam<CardsViewCase> {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

TEST_P(PromotionCardsViewTest, CouponCardsShowTheirRowsThroughScrollsTabsAndChanges)
{
    CouponCardsView view;
    view.resize(GetParam().width, 700);
    QList<Coupon> inactive;
    for (int i = 0; i < 3; ++i)
        inactive.append(testing::couponNamed(QStringLiteral("off%1").arg(i), CouponStatus::inactive));
    view.setTabs(testing::couponsOf(120), inactive);
    view.show();
    QApplication::processEvents();
    ASSERT_EQ(view.columnCount(), GetParam().columns);
    expectRowsThroughTheList(view, view.coupons());

    // The other tab shows its own rows on the same cards; coming back finds the place left.
    const int left = view.verticalScrollBar()->value();
    view.setCurrentTab(1);
    EXPECT_EQ(shownRows(view, view.coupons()), (QStringList{QStringLiteral("off0"), QStringLiteral("off1"), QStringLiteral("off2")}));
    view.setCurrentTab(0);
    EXPECT_EQ(view.verticalScrollBar()->value(), left);
    EXPECT_EQ(shownRows(view, view.coupons()).size(), view.cards().size());
    EXPECT_FALSE(shownRows(view, view.coupons()).join(u' ').contains(u"card"));

    // A coupon changed in its place shows the change; its neighbours keep their cards.
    view.verticalScrollBar()->setValue(0);
    const QList<CouponCard *> before = view.cards();
    QList<Coupon> changed = view.coupons();
    changed[1].name = QStringLiteral("Renamed");
    view.setTabs(changed, inactive);
    ASSERT_EQ(view.cards().size(), before.size());
    EXPECT_EQ(view.cards().value(0), before.value(0));
    EXPECT_EQ(view.cards().value(1)->coupon().name, u"Renamed");
    // Cut to one row, one card is left.
    view.setTabs(changed.mid(0, 1), inactive);
    EXPECT_EQ(shownRows(view, view.coupons()), QStringList{QStringLiteral("c0")});
}

TEST_P(PromotionCardsViewTest, FlashSaleCardsShowTheirRowsThroughScrollsAndTabs)
{
    FlashSaleCardsView view;
    view.resize(GetParam().width, 700);
    QList<FlashSale> scheduled = testing::flashSalesOf(2, QStringLiteral("s"));
    for (FlashSale &sale : scheduled)
        sale.status = FlashSaleStatus::scheduled;
    const QDateTime now(QDate(2026, 12, 2), QTime(9, 0), Qt::UTC);
    view.setTabs(scheduled, testing::flashSalesOf(90), {}, now);
    view.show();
    QApplication::processEvents();
    view.setCurrentTab(1);
    ASSERT_EQ(view.columnCount(), GetParam().columns);
    expectRowsThroughTheList(view, view.sales());

    view.setCurrentTab(0);
    EXPECT_EQ(shownRows(view, view.sales()), (QStringList{QStringLiteral("s0"), QStringLiteral("s1")}));
    view.setCurrentTab(2);
    EXPECT_TRUE(view.cards().isEmpty());
    EXPECT_TRUE(view.emptyView()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Widths, PromotionCardsViewTest, ::testing::ValuesIn(kCardsViewCases));

} // namespace
} // namespace zv
