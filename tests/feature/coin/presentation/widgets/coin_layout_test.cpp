/*
 * Checks how coin pages adapt to the room they get: the values a window width selects, the limit
 * tabBody puts on its child, and the way CoinLabel shortens its text. The first test only calls
 * functions, while the others build real widgets. The tabBody test polls, because sizes settle
 * only as events run.
 */
#include "feature/coin/presentation/widgets/coin_icon.h"
#include "feature/coin/presentation/widgets/coin_responsive_layout.h"
#include "support/wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(CoinLayout, ValuesFollowTheWindowWidth)
{
    struct Case {
        int width;
        std::optional<int> maxWidth;
        int padding;
        int statColumns;
        int listColumns;
        bool dialog;
        CoinLayoutClass layout;
    };
    // Widths sit on both sides of a limit: 950 and 949, then 600 and 599. At 250 the class alone
    // changes, and the other values stay those of a phone.
    const Case cases[] = {
        {1366, 1040, 32, 4, 3, true, CoinLayoutClass::desktop},
        {950, 1040, 32, 4, 3, true, CoinLayoutClass::desktop},
        {949, 720, 24, 2, 2, true, CoinLayoutClass::tablet},
        {600, 720, 24, 2, 2, true, CoinLayoutClass::tablet},
        {599, std::nullopt, 16, 2, 1, false, CoinLayoutClass::phone},
        {300, std::nullopt, 16, 2, 1, false, CoinLayoutClass::phone},
        {250, std::nullopt, 16, 2, 1, false, CoinLayoutClass::watch},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CoinResponsive::layoutClass(c.width), c.layout) << c.width;
        EXPECT_EQ(CoinResponsive::maxContentWidth(c.width), c.maxWidth) << c.width;
        EXPECT_EQ(CoinResponsive::pagePadding(c.width), c.padding) << c.width;
        EXPECT_EQ(CoinResponsive::statGridColumns(c.width), c.statColumns) << c.width;
        EXPECT_EQ(CoinResponsive::listGridColumns(c.width), c.listColumns) << c.width;
        EXPECT_EQ(CoinResponsive::useDialogSurface(c.width), c.dialog) << c.width;
    }
    // The sides and top come from the page padding for that width. The bottom is separate: 16 by
    // default, or the second argument.
    EXPECT_EQ(CoinResponsive::listPadding(1366), QMargins(32, 32, 32, 16));
    EXPECT_EQ(CoinResponsive::listPadding(400, 80), QMargins(16, 16, 16, 80));
}

TEST(CoinLayout, TabBodyLimitsItsContentByTheWindowNotByItself)
{
    QWidget window;
    window.resize(1366, 700);
    auto *layout = new QHBoxLayout(&window);
    auto *content = new QLabel(QStringLiteral("content"));
    QWidget *body = CoinResponsive::tabBody(content);
    auto *side = new QWidget;
    // The fixed neighbour leaves the body at most 1366 - 200 = 1166 wide, still above 1040. Body
    // and window widths thus differ, which lets the test tell which one sets the limit.
    side->setFixedWidth(200);
    layout->addWidget(side);
    layout->addWidget(body);
    window.show();
    // The body is wider than the limit: the content takes the limit, centred at the top.
    EXPECT_TRUE(testing::waitUntil([&] { return body->width() > 1040 && content->width() == 1040; }))
        << body->width() << " " << content->width();
    EXPECT_EQ(content->x(), (body->width() - 1040) / 2);
    EXPECT_EQ(content->y(), 0);

    // Narrow window: no limit, whatever room the body has.
    window.resize(500, 700);
    EXPECT_TRUE(testing::waitUntil([&] { return body->width() < 500 && content->width() == body->width(); }))
        << body->width() << " " << content->width();
    EXPECT_EQ(content->x(), 0);
}

TEST(CoinLayout, LabelKeepsItsCoinAndShortensItsText)
{
    CoinLabel label(QStringLiteral("1,250 coins"), 20);
    EXPECT_EQ(label.gap(), 7);
    EXPECT_EQ(label.icon()->size(), QSize(20, 20));
    // At its own size hint the label has room for the full text, so nothing may be cut.
    label.resize(label.sizeHint());
    EXPECT_EQ(label.shownText(), u"1,250 coins");

    label.setText(QStringLiteral("Reward coins for the customers of ផ្សារថ្មី who came back this week"));
    // 120 pixels cannot hold this sentence. The text must give way and end in an ellipsis
    // (U+2026), while the icon keeps its 20 by 20.
    label.resize(120, label.sizeHint().height());
    EXPECT_TRUE(label.shownText().endsWith(QChar(0x2026))) << label.shownText().toStdString();
    EXPECT_EQ(label.icon()->size(), QSize(20, 20));
    EXPECT_TRUE(label.icon()->accessibleName().isEmpty());
}

} // namespace
} // namespace zv
