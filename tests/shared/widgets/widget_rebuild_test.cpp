#include "shared/widgets/widget_rebuild.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

// A card list rebuilt from the click of one of its own cards' buttons: the button's handler is
// still on the stack when the rebuild runs.
TEST(WidgetRebuild, ACardRebuiltFromItsOwnButtonOutlivesTheClick)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    int rebuilds = 0;
    std::function<void()> build = [&] {
        clearLayout(layout);
        auto *card = new QWidget;
        auto *inner = new QVBoxLayout(card);
        auto *button = new QPushButton(QStringLiteral("Approve"), card);
        button->setObjectName(QStringLiteral("approve"));
        inner->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, &page, [&] {
            ++rebuilds;
            build();
        });
        layout->addWidget(card);
    };
    build();
    page.resize(300, 200);
    page.show();
    QPointer<QPushButton> first = page.findChild<QPushButton *>(QStringLiteral("approve"));
    ASSERT_TRUE(first);
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(rebuilds, 1);
    // The old card left the page at once and goes once control is back in the loop.
    EXPECT_EQ(page.findChildren<QPushButton *>().size(), 1);
    EXPECT_TRUE(testing::waitUntil([&] { return first.isNull(); }));
}

// The grid behind a card's menu is replaced from the menu's action, chosen with the mouse.
TEST(WidgetRebuild, AScrollContentReplacedFromItsMenuOutlivesTheMenu)
{
    QScrollArea scroll;
    scroll.resize(400, 300);
    int replaced = 0;
    std::function<QWidget *()> grid = [&]() -> QWidget * {
        auto *content = new QWidget;
        auto *button = new QPushButton(QStringLiteral("More"), content);
        auto *menu = new QMenu(button);
        QAction *approve = menu->addAction(QStringLiteral("Approve"));
        QObject::connect(approve, &QAction::triggered, &scroll, [&] {
            ++replaced;
            replaceScrollContent(&scroll, grid());
        });
        button->setMenu(menu);
        return content;
    };
    scroll.setWidget(grid());
    scroll.show();
    QPointer<QWidget> before = scroll.widget();
    auto *menu = before->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    menu->popup(scroll.mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(testing::waitUntil([&] { return menu->isVisible(); }));
    const QRect at = menu->actionGeometry(menu->actions().constFirst());
    QTest::mouseClick(menu, Qt::LeftButton, {}, at.center());
    EXPECT_EQ(replaced, 1);
    EXPECT_NE(scroll.widget(), before.data());
    EXPECT_TRUE(testing::waitUntil([&] { return before.isNull(); }));
}

// A list built again while its page is covered keeps its place when the page shows again.
TEST(WidgetRebuild, AScrollRebuiltWhileHiddenKeepsItsOffsetWhenShown)
{
    QWidget page;
    page.resize(300, 200);
    auto *scroll = new QScrollArea(&page);
    scroll->setWidgetResizable(true);
    scroll->resize(300, 200);
    const auto tall = [] {
        auto *content = new QWidget;
        content->setMinimumHeight(1000);
        return content;
    };
    scroll->setWidget(tall());
    page.show();
    ASSERT_TRUE(testing::waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 400; }));
    scroll->verticalScrollBar()->setValue(400);
    page.hide();
    const int offset = scroll->verticalScrollBar()->value();
    replaceScrollContent(scroll, tall());
    keepScrollOffset(scroll->verticalScrollBar(), offset);
    page.show();
    ASSERT_TRUE(testing::waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 400; }));
    testing::spinFor(10);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 400);
}

} // namespace
} // namespace zv
