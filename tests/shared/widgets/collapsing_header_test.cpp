#include "shared/widgets/collapsing_header.h"
#include "support/wait.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

// A page of a header above a list whose content is `contentHeight` tall.
struct CollapsingHeaderPage {
    explicit CollapsingHeaderPage(int contentHeight)
    {
        page.resize(480, 600);
        header = new CollapsingHeader(230, 56, &page);
        header->expandedLayout()->addWidget(new QLabel(QStringLiteral("Roles")));
        area = new QScrollArea(&page);
        area->setWidgetResizable(true);
        auto *content = new QWidget;
        content->setMinimumHeight(contentHeight);
        area->setWidget(content);
        auto *layout = new QVBoxLayout(&page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(header);
        layout->addWidget(area, 1);
        header->follow(area);
        page.show();
        testing::waitUntil([&] { return area->viewport()->height() > 0; }, 5000);
    }
    QWidget page;
    CollapsingHeader *header;
    QScrollArea *area;
};

TEST(CollapsingHeaderTest, ShrinksWithTheListOffsetDownToTheToolbar)
{
    const std::pair<int, int> cases[] = {{0, 230}, {50, 180}, {174, 56}, {400, 56}};
    for (int contentHeight : {40, 5000}) {
        CollapsingHeaderPage p(contentHeight);
        for (const auto &[offset, height] : cases) {
            SCOPED_TRACE(::testing::Message() << "content " << contentHeight << " offset " << offset);
            p.area->verticalScrollBar()->setValue(offset);
            // A short list is kept tall enough to close the header: within the collapsing
            // range the offset is never clamped.
            if (offset <= 230 - 56)
                EXPECT_EQ(p.area->verticalScrollBar()->value(), offset);
            EXPECT_EQ(p.header->height(), height);
        }
        p.area->verticalScrollBar()->setValue(0);
        EXPECT_EQ(p.header->height(), 230);
        EXPECT_DOUBLE_EQ(p.header->collapse(), 0.0);
    }
}

// The content's own rows set how tall it is: the header's room to close never squeezes them,
// also when rows come after the header has fitted itself.
TEST(CollapsingHeaderTest, RowsKeepTheirHeightAndTheBarItsEnds)
{
    CollapsingHeaderPage p(0);
    auto *content = new QWidget;
    auto *rows = new QVBoxLayout(content);
    rows->setSpacing(0);
    auto addRow = [&] {
        auto *row = new QLabel(QStringLiteral("Cashier"), content);
        row->setObjectName(QStringLiteral("row"));
        row->setMinimumHeight(60);
        rows->addWidget(row);
    };
    for (int i = 0; i < 20; ++i)
        addRow();
    p.area->setWidget(content);
    p.header->refit();
    for (int i = 0; i < 10; ++i)
        addRow();
    testing::spinFor(50);
    for (QWidget *row : content->findChildren<QWidget *>(QStringLiteral("row")))
        EXPECT_GE(row->height(), 60);

    // Open header, title hidden: the arrow stays at the left and an action at the right.
    p.header->setBackVisible(true);
    auto *action = new QLabel(QStringLiteral("⋮"));
    p.header->setActions({action});
    p.area->verticalScrollBar()->setValue(0);
    testing::spinFor(20);
    auto *back = p.header->findChild<QWidget *>(QStringLiteral("collapsingHeaderBack"));
    EXPECT_LT(back->geometry().left(), 20);
    EXPECT_GT(action->geometry().right(), p.header->width() - 40);
}

} // namespace
} // namespace zv
