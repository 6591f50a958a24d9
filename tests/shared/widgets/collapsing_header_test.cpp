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

} // namespace
} // namespace zv
