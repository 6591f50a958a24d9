/*
 * Tests which status changes a user is offered for an order and how a chosen change is carried
 * out. The first half compares the allowed targets with what the order card's menu shows. The
 * second half starts a change on a host widget, answers the dialog it may open, and awaits the
 * result as true or false. A fake repository records the calls as text, so the tests can check
 * what was sent and that nothing was sent after a refusal.
 */
#include "../../fake_order_repository.h"
#include "../../order_permissions.h"

#include "core/services/translator.h"
#include "feature/order/presentation/widgets/order_card.h"
#include "feature/order/presentation/widgets/order_status_actions.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zv {
namespace {

using S = SaleOrderStatus;
using testing::FakeOrderRepository;

// Returns null while no such dialog is visible, so it can be polled. Skipping invisible dialogs
// matters where a test opens the same dialog twice: the first may still exist after closing.
QDialog *statusActionsDialog(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto *d = qobject_cast<QDialog *>(w))
                return d;
    return nullptr;
}

SaleOrderEntity statusActionsOrder(S status, const QString &id = QStringLiteral("o1"))
{
    SaleOrderEntity o;
    o.id = id;
    o.orderNumber = QStringLiteral("ORD-1");
    o.status = status;
    return o;
}

// One row of the menu table. A set that was never loaded is kept apart from a loaded one, and the
// offered targets are listed in menu order.
struct MenuCase {
    QStringList held; // empty with `loaded` false: no set loaded
    bool loaded;
    S status;
    QList<S> offered;
};

// On an approved order "process" offers posted and partially shipped, and "manage" adds completed.
// Cancelling needs "cancel" and an order still open: a draft offers it, a completed order does
// not.
TEST(OrderStatusActionsTest, TheCardMenuOffersWhatTheHeldPermissionsAllow)
{
    const MenuCase cases[] = {
        {{}, false, S::draft, {}},
        {{}, false, S::approved, {}},
        {{QStringLiteral("cancel")}, true, S::draft, {S::cancelled}},
        {{QStringLiteral("cancel")}, true, S::completed, {}},
        {{QStringLiteral("process")}, true, S::approved, {S::posted, S::partiallyShipped}},
        {{QStringLiteral("manage")}, true, S::draft, {}},
        {{QStringLiteral("manage")}, true, S::approved, {S::posted, S::partiallyShipped, S::completed}},
        {{QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")}, true, S::posted,
         {S::partiallyShipped, S::completed, S::cancelled}},
        {{QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")}, true, S::partiallyShipped,
         {S::completed, S::cancelled}},
        {{QStringLiteral("process"), QStringLiteral("manage"), QStringLiteral("cancel")}, true, S::cancelled, {}},
    };
    for (const MenuCase &c : cases) {
        // A new cubit per row, so permissions granted for one row cannot leak into the next.
        PermissionCubit permissions{nullptr, nullptr};
        if (c.loaded)
            testing::grantOrderActions(permissions, c.held);
        SCOPED_TRACE(QString(c.held.join(u',') + u' ' + toWire(c.status)).toStdString());
        EXPECT_EQ(OrderStatusActions::allowedTargets(&permissions, c.status), c.offered);
        OrderCardOptions options;
        options.permissions = &permissions;
        OrderCard card(statusActionsOrder(c.status), options);
        // The card must agree with the rule function, so both are checked against the same list.
        EXPECT_EQ(card.menuTargets(), c.offered);
        const auto *menu = card.findChild<QToolButton *>(QStringLiteral("orderStatusMenu"));
        // A menu button that is missing and one that is hidden both count as no menu; the null
        // test comes first so that isHidden is not called on a null pointer.
        EXPECT_EQ(menu && !menu->isHidden(), !c.offered.isEmpty())
            << "no menu, only the chip, when nothing is offered";
    }
    // Without a permission source nothing is allowed.
    EXPECT_EQ(OrderStatusActions::allowedTargets(nullptr, S::draft), QList<S>{});
}

// The host is the parent for the dialogs and the place where the toasts are looked for, so it is
// shown before a change starts.
class OrderChangeStatusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(700, 800);
        host.show();
        repo = std::make_shared<FakeOrderRepository>();
    }
    // The job starts running before it is awaited. A test can therefore hold it, answer its
    // dialog, and collect the result afterwards.
    Job<bool> change(S from, S target) { return OrderStatusActions::changeStatus(&host, statusActionsOrder(from), target, repo); }
    // Waits for a dialog and lets `act` answer it.
    template <class Act> void answer(const QString &name, Act act)
    {
        QDialog *dialog = nullptr;
        // On a timeout the ASSERT leaves this helper without calling act, and the calling test
        // goes on.
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = statusActionsDialog(name)) != nullptr; }));
        act(dialog);
    }

    QWidget host;
    std::shared_ptr<FakeOrderRepository> repo;
};

// Approving goes through the confirm call, the other targets through the general status call.
// Posting needs no question, completing does.
TEST_F(OrderChangeStatusTest, EachTargetUsesItsOwnCallAndSaysSoOnce)
{
    EXPECT_TRUE(testing::await(change(S::draft, S::approved)));
    EXPECT_TRUE(testing::await(change(S::approved, S::posted)));
    EXPECT_EQ(repo->statusCalls, QStringList({QStringLiteral("confirm o1"), QStringLiteral("status o1 posted")}));
    const QStringList toasts = testing::toastTexts(&host);
    EXPECT_EQ(toasts.count(t("order.action.confirm_success")), 1);
    EXPECT_EQ(toasts.count(t("order.action.mark_posted_success")), 1);

    // Completing asks first; declining sends nothing.
    auto declined = change(S::posted, S::completed);
    answer(QStringLiteral("orderCompleteConfirm"), [](QDialog *d) { d->reject(); });
    EXPECT_FALSE(testing::await(std::move(declined)));
    auto completed = change(S::posted, S::completed);
    answer(QStringLiteral("orderCompleteConfirm"),
           [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("orderCompleteConfirmButton"))->click(); });
    EXPECT_TRUE(testing::await(std::move(completed)));
    EXPECT_EQ(repo->statusCalls.last(), QStringLiteral("status o1 completed"));
    // Three calls in total: confirm, posted and completed. The declined attempt added none.
    EXPECT_EQ(repo->statusCalls.size(), 3);
}

TEST_F(OrderChangeStatusTest, ACancelSendsTheTrimmedReasonAndABlankOneDoesNothing)
{
    auto cancelled = change(S::draft, S::cancelled);
    // A QPointer turns null if the dialog is deleted, so the later check that it is still open
    // cannot read freed memory.
    QPointer<QDialog> dialog;
    // Just picks up the dialog and leaves it open, as this test answers it in two steps.
    answer(QStringLiteral("cancelOrderDialog"), [&](QDialog *d) { dialog = d; });
    auto *field = dialog->findChild<QPlainTextEdit *>(QStringLiteral("cancelOrderReason"));
    auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("cancelOrderConfirm"));
    field->setPlainText(QStringLiteral("   "));
    confirm->click();
    // Gives a wrongly accepted blank reason time to close the dialog or reach the repository
    // before the checks.
    testing::spinFor(30);
    EXPECT_TRUE(dialog && dialog->isVisible()) << "a blank reason leaves the dialog open";
    EXPECT_TRUE(repo->statusCalls.isEmpty());
    field->setPlainText(QStringLiteral("  Out of stock  "));
    confirm->click();
    EXPECT_TRUE(testing::await(std::move(cancelled)));
    EXPECT_EQ(repo->statusCalls, QStringList{QStringLiteral("cancel o1 Out of stock")});

    auto dismissed = change(S::draft, S::cancelled);
    answer(QStringLiteral("cancelOrderDialog"), [](QDialog *d) { d->reject(); });
    EXPECT_FALSE(testing::await(std::move(dismissed)));
    // Still the one call from the first cancel: dismissing the dialog sends nothing and reports
    // false.
    EXPECT_EQ(repo->statusCalls.size(), 1);
}

// Dismissing and skipping are different answers. Dismissing gives up the change and returns false;
// skipping goes on without a photo and sends an empty image list.
TEST_F(OrderChangeStatusTest, TheShippingSheetDecidesWhetherAndWithWhatTheOrderShips)
{
    auto dismissed = change(S::approved, S::partiallyShipped);
    answer(QStringLiteral("shippingImageSheet"), [](QDialog *d) { d->reject(); });
    EXPECT_FALSE(testing::await(std::move(dismissed)));
    EXPECT_TRUE(repo->statusCalls.isEmpty()) << "dismissed: no change";

    auto skipped = change(S::approved, S::partiallyShipped);
    answer(QStringLiteral("shippingImageSheet"),
           [](QDialog *d) { d->findChild<QPushButton *>(QStringLiteral("shippingImageSkip"))->click(); });
    EXPECT_TRUE(testing::await(std::move(skipped)));
    EXPECT_EQ(repo->statusCalls, QStringList{QStringLiteral("status o1 partially_shipped []")});
}

// A refused call returns false and shows the server's reason. After that, two changes of the same
// order overlap, and the second must be turned away without a call.
TEST_F(OrderChangeStatusTest, AFailureSaysWhyAndASecondPressWhileOneRunsSendsNothing)
{
    repo->failStatus = 403;
    EXPECT_FALSE(testing::await(change(S::approved, S::posted)));
    EXPECT_TRUE(testing::toastTexts(&host).contains(QStringLiteral("Not allowed to change this order")));

    // Clears the failure and the earlier record, so the size checks below count the overlapping
    // changes alone.
    repo->failStatus.reset();
    repo->statusCalls.clear();
    repo->holdAnswers = true;
    auto first = change(S::approved, S::posted);
    // Waits until the first change has reached the repository, so the second one surely meets a
    // running change.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->statusCalls.size() == 1; }));
    // This finishes while the first answer is still held, which shows that the second press is
    // refused at once and not queued.
    EXPECT_FALSE(testing::await(change(S::approved, S::posted)));
    repo->release();
    EXPECT_TRUE(testing::await(std::move(first)));
    EXPECT_EQ(repo->statusCalls.size(), 1);
}

} // namespace
} // namespace zv
