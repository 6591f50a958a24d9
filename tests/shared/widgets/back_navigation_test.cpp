/*
 * Clicks the back arrow and presses Esc in a real window to check which of two nested navigators
 * loses a page. SetUp pushes "/" and "/shell" on the outer navigator, and building the shell page
 * creates the inner one with its own "/" already pushed. Each test therefore starts with the outer
 * depth at 2 and adds pages on the inner navigator. The checks then read the inner top route and
 * the outer depth together, since either one alone could miss a pop in the wrong navigator.
 */
#include "core/routing/back_navigation.h"
#include "core/routing/navigator.h"
#include "shared/widgets/custom_app_bar.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using testing::waitUntil;

// A page with the kit's top bar over a text field, named by its route.
QWidget *barPage(const RouteSettings &settings)
{
    auto *page = new QWidget;
    page->setObjectName(settings.name);
    auto *column = new QVBoxLayout(page);
    column->addWidget(new CustomAppBar(settings.name));
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("field"));
    column->addWidget(field);
    return page;
}

// A window's navigator whose "/shell" page holds a navigator of its own, as the seller shell does.
class BackNavigationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QStackedWidget>();
        outer = std::make_unique<Navigator>(window.get(), [this](const RouteSettings &settings) -> QWidget * {
            if (settings.name != u"/shell")
                return barPage(settings);
            auto *shell = new QWidget;
            shell->setObjectName(QStringLiteral("/shell"));
            auto *stack = new QStackedWidget(shell);
            auto *column = new QVBoxLayout(shell);
            column->addWidget(stack);
            // The fixture keeps only a bare pointer to this navigator and never deletes it, so a
            // test must not touch inner once the shell page has been popped.
            inner = new Navigator(stack, &barPage, QStringLiteral("/"), shell);
            inner->push(QStringLiteral("/"));
            return shell;
        }, QStringLiteral("/"));
        outer->push(QStringLiteral("/"));
        outer->push(QStringLiteral("/shell"));
        window->resize(900, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Keyboard focus needs an active window, so the tests wait for it here; a failed assertion
        // in SetUp keeps the test body from running.
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == window.get(); }));
    }
    void TearDown() override
    {
        // The navigator works on the window's stack, so it goes first, while that stack still
        // exists.
        outer.reset();
        window.reset();
    }

    static QToolButton *backOf(QWidget *page)
    {
        return page->findChild<QToolButton *>(QStringLiteral("customAppBarBack"));
    }
    // Esc typed into the shown page's text field, as a cashier would.
    void pressEscapeIn(QWidget *page)
    {
        auto *field = page->findChild<QLineEdit *>(QStringLiteral("field"));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
    }
    QString innerTop() const { return inner->currentRoute().name; }

    std::unique_ptr<QStackedWidget> window;
    std::unique_ptr<Navigator> outer;
    Navigator *inner = nullptr;
};

TEST_F(BackNavigationTest, ArrowAndEscapePopTheInnermostNavigatorThenTheOneAroundIt)
{
    inner->push(QStringLiteral("/a"));
    inner->push(QStringLiteral("/b"));
    ASSERT_TRUE(canGoBack(inner->currentPage()));

    QTest::mouseClick(backOf(inner->currentPage()), Qt::LeftButton);
    EXPECT_EQ(innerTop(), QStringLiteral("/a"));
    // Still 2: one click takes one page from the inner navigator and is not passed on to the outer
    // one.
    EXPECT_EQ(outer->depth(), 2);

    pressEscapeIn(inner->currentPage());
    EXPECT_EQ(innerTop(), QStringLiteral("/"));
    EXPECT_EQ(outer->depth(), 2);

    // The nested navigator's first page leaves through the window's navigator.
    pressEscapeIn(inner->currentPage());
    EXPECT_EQ(outer->depth(), 1);
    EXPECT_EQ(outer->currentRoute().name, QStringLiteral("/"));

    // Nothing is left to leave on the window's first page.
    EXPECT_FALSE(canGoBack(outer->currentPage()));
    pressEscapeIn(outer->currentPage());
    EXPECT_EQ(outer->depth(), 1);
}

TEST_F(BackNavigationTest, EscapeBelongsToTheDialogOverThePage)
{
    inner->push(QStringLiteral("/a"));
    QPointer<QDialog> dialog = new QDialog(inner->currentPage());
    // The dialog deletes itself on close, which turns the QPointer null; the wait below accepts
    // either a null pointer or a hidden dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == dialog; }));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !dialog || !dialog->isVisible(); }));
    EXPECT_EQ(innerTop(), QStringLiteral("/a"));
}

TEST_F(BackNavigationTest, AGuardedPageStaysUntilItsGuardLetsGoOrPopsItself)
{
    inner->push(QStringLiteral("/a"));
    QWidget *guarded = inner->currentPage();
    int asked = 0;
    bool allow = false;
    // The guard captures both locals by reference, so setting allow later changes its answer
    // without registering it again.
    inner->setBackGuard(guarded, [&] {
        ++asked;
        return allow;
    });

    QTest::mouseClick(backOf(guarded), Qt::LeftButton);
    pressEscapeIn(guarded);
    // One arrow click and one Esc make two questions, so both ways back go through the guard, once
    // each.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(innerTop(), QStringLiteral("/a"));
    // Popping by the page's own code bypasses the guard.
    inner->push(QStringLiteral("/b"));
    EXPECT_TRUE(inner->pop());
    EXPECT_EQ(asked, 2);

    allow = true;
    pressEscapeIn(guarded);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(innerTop(), QStringLiteral("/"));

    // A guard that closes its own page (after a confirmation, say) ends the request there.
    inner->push(QStringLiteral("/c"));
    QPointer<QWidget> closing = inner->currentPage();
    inner->setBackGuard(closing, [&] {
        inner->pop(QStringLiteral("closed"));
        return false;
    });
    QTest::mouseClick(backOf(closing), Qt::LeftButton);
    EXPECT_EQ(innerTop(), QStringLiteral("/"));
    // The guard's own pop already left the inner navigator on its first page. Had its false answer
    // been followed by another step back, the shell would have gone and this depth would be 1.
    EXPECT_EQ(outer->depth(), 2);
}

} // namespace
} // namespace zv
