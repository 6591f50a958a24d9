/*
 * Drives the confirmation dialog as a user would, with keys and clicks, and checks the answer that
 * comes back from its coroutine. One helper starts the coroutine and returns a shared record, the
 * other waits for the dialog to appear, and the test then acts on the dialog and waits for the
 * record's `done` flag before it reads the answer. Four runs go through the same window one after
 * another, each finished before the next begins, because the dialog is looked up by object name
 * under that window.
 */
#include "shared/widgets/confirm_action.h"

#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The search is repeated on each poll, so a dialog created after the call is still found. The
// wait's own result is not passed on: if no dialog ever turns up the pointer stays null, so
// callers assert on it first.
QDialog *confirmActionShown(QWidget *window)
{
    QDialog *found = nullptr;
    zv::testing::waitUntil([&] {
        found = window->findChild<QDialog *>(QStringLiteral("confirmAction"));
        return found && found->isVisible();
    });
    return found;
}

struct ConfirmActionRun {
    bool done = false;
    ConfirmAnswer answer;
};

std::shared_ptr<ConfirmActionRun> confirmActionStart(QWidget *window, ConfirmRequest request)
{
    // Shared between the test and the coroutine, so the record stays alive whichever of the two
    // lets go of it first.
    auto run = std::make_shared<ConfirmActionRun>();
    // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
    // the coroutine frame, while captures would live in the lambda object, which is gone once this
    // function returns and the coroutine is still suspended.
    auto task = [](std::shared_ptr<ConfirmActionRun> into, QWidget *anchor, ConfirmRequest asked) -> QCoro::Task<> {
        into->answer = co_await confirmAction(anchor, std::move(asked));
        // Set after the answer, so whoever waits for `done` reads a complete answer.
        into->done = true;
    };
    QCoro::connect(task(run, window, std::move(request)), window, [] {});
    return run;
}

} // namespace

// Each case: what the keys do and what the dialog shows.
TEST(ConfirmAction, EnterPressesTheSafeDefaultEscDeclinesAndARequiredReasonHoldsTheButton)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QApplication::setActiveWindow(&window);

    // A destructive action: Enter is Cancel.
    ConfirmRequest reject{QStringLiteral("Reject cash-out"), QStringLiteral("The coins go back to the seller."),
                          confirmCoins(30000), {QStringLiteral("Store: Sokha Mart")}, ConfirmRequest::Reason::required,
                          {}, QStringLiteral("Reject"), true};
    auto run = confirmActionStart(&window, reject);
    QDialog *dialog = confirmActionShown(&window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(), QStringLiteral("30,000 coins"));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmActionAffects"))->text(), QStringLiteral("Store: Sokha Mart"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"));
    EXPECT_FALSE(confirm->isEnabled()) << "a required reason comes first";
    auto *reason = dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"));
    QTest::keyClicks(reason, QStringLiteral("  Duplicate account  "));
    EXPECT_TRUE(confirm->isEnabled());
    // Confirm is enabled by now, so the declined answer comes from the choice of default and not
    // from a disabled button.
    QTest::keyClick(reason, Qt::Key_Return);
    ASSERT_TRUE(zv::testing::waitUntil([&] { return run->done; }));
    EXPECT_FALSE(run->answer.confirmed) << "Enter in a destructive confirmation is the safe answer";

    run = confirmActionStart(&window, reject);
    dialog = confirmActionShown(&window);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("confirmActionReason")), QStringLiteral("  Duplicate  "));
    dialog->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
    ASSERT_TRUE(zv::testing::waitUntil([&] { return run->done; }));
    EXPECT_TRUE(run->answer.confirmed);
    // The blanks typed around the word are gone: "  Duplicate  " arrives as "Duplicate".
    EXPECT_EQ(run->answer.reason, QStringLiteral("Duplicate"));

    // Money asked for: Enter confirms, Esc declines.
    ConfirmRequest withdraw{QStringLiteral("Request withdrawal"), {}, confirmUsd(123450), {}, ConfirmRequest::Reason::none,
                            {}, QStringLiteral("Request"), false};
    run = confirmActionStart(&window, withdraw);
    dialog = confirmActionShown(&window);
    ASSERT_NE(dialog, nullptr);
    // The amount is given in cents: 123450 becomes $1,234.50, whereas the coins above are whole
    // units.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(), QStringLiteral("$1,234.50"));
    QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(zv::testing::waitUntil([&] { return run->done; }));
    EXPECT_FALSE(run->answer.confirmed);
    // Esc has ended the previous run, so the same request is asked again with a new record whose
    // `done` starts as false.
    run = confirmActionStart(&window, withdraw);
    dialog = confirmActionShown(&window);
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Return);
    ASSERT_TRUE(zv::testing::waitUntil([&] { return run->done; }));
    EXPECT_TRUE(run->answer.confirmed);
}
