/*
 * Checks that a CachedShadow keeps in step with the card it belongs to and is rendered again only
 * when the card's size changes. The Card fixture sets a white card on a white page, so any
 * darkness found in a grab of the page comes from the shadow. One test follows geometry, stacking,
 * visibility and the render count; the other samples pixels around the card.
 */
#include "shared/widgets/cached_shadow.h"

#include <QFrame>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// A white page with a white card on it, the card casting the shadow.
struct Card {
    QWidget page;
    // Created from the address of page, so page must stay declared before it. The page owns the
    // card as its parent.
    QFrame *card = new QFrame(&page);
    CachedShadow *shadow = nullptr;

    Card()
    {
        page.resize(300, 300);
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Qt::white);
        page.setPalette(palette);
        card->setStyleSheet(QStringLiteral("background: white; border-radius: 20px;"));
        card->setGeometry(50, 50, 200, 120);
        shadow = new CachedShadow(card, 3, QColor(0, 0, 0, 60), 24);
        page.show();
    }
    // Gives 0 for pure white and more the darker the pixel. Every call grabs the page afresh.
    int darkness(int x, int y) { return 255 - page.grab().toImage().pixelColor(x, y).red(); }
};

TEST(CachedShadowTest, StandsUnderItsCardFollowsItAndIsMadeOncePerSize)
{
    Card c;
    // With elevation 3 the blur is 4 + 15 = 19 and the offset 1 + 3 = 4, so the shadow reaches 23
    // pixels beyond the card on each side.
    const int margin = 19 + 4; // blur 4 + 5 e, offset 1 + e
    EXPECT_EQ(c.shadow->geometry(), c.card->geometry().adjusted(-margin, -margin, margin, margin));
    const QObjectList children = c.page.children();
    EXPECT_LT(children.indexOf(c.shadow), children.indexOf(c.card)) << "painted before the card";

    c.page.grab();
    c.page.grab();
    EXPECT_EQ(c.shadow->renderCount(), 1);
    c.card->move(60, 40);
    c.page.grab();
    EXPECT_EQ(c.shadow->geometry().topLeft(), QPoint(60 - margin, 40 - margin));
    EXPECT_EQ(c.shadow->renderCount(), 1) << "a move keeps the shadow";
    c.card->resize(180, 100);
    c.page.grab();
    EXPECT_EQ(c.shadow->renderCount(), 2);

    c.card->hide();
    EXPECT_FALSE(c.shadow->isVisible());
    c.card->show();
    EXPECT_TRUE(c.shadow->isVisible());
    c.shadow->setElevation(0);
    EXPECT_FALSE(c.shadow->isVisible());
}

TEST(CachedShadowTest, CastsASoftShadowThatFadesAwayBelowTheCard)
{
    Card c;
    const QRect card = c.card->geometry();
    const int x = card.center().x();
    const int justBelow = c.darkness(x, card.bottom() + 3);
    const int further = c.darkness(x, card.bottom() + 12);
    EXPECT_GT(justBelow, 0);
    EXPECT_GT(justBelow, further);
    // The card's bottom is at 169 and the shadow's margin ends at 192, so 209 lies outside it.
    EXPECT_EQ(c.darkness(x, card.bottom() + 40), 0);
    EXPECT_EQ(c.darkness(x, card.center().y()), 0) << "the card covers its own shadow";
    // Deeper below than above: the shadow falls downwards.
    EXPECT_GT(justBelow, c.darkness(x, card.top() - 3));
}

} // namespace
