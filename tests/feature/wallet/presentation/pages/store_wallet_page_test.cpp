/*
 * Works the store wallet page the way a user does, over a fake HTTP service, and checks labels,
 * dialogs, toasts and the requests sent. The fixture answers the ledger and the withdrawal list
 * from members a test may set before open() builds the page and waits for its first load. From
 * there a withdrawal runs from the amount check through a confirmation to the POST, a toast and a
 * reload of both lists. Answers arrive through the event loop, so checks wait for a condition, or
 * for a short fixed time where nothing should happen. One test uses the gated scripted repository
 * instead and covers the admin withdrawals page as well.
 */
#include "../../wallet_fixture.h"

#include "feature/wallet/domain/entities/wallet_money.h"
#include "feature/wallet/presentation/cubit/store_wallet_cubit.h"
#include "feature/wallet/presentation/pages/admin_store_withdrawals_page.h"
#include "feature/wallet/presentation/pages/store_wallet_page.h"
#include "feature/wallet/presentation/widgets/wallet_ledger_view.h"
#include "feature/wallet/presentation/widgets/withdrawal_qr_dialog.h"
#include "feature/wallet/presentation/widgets/withdrawal_status_chip.h"
#include "shared/widgets/barcode_decoder.h"
#include "support/language_switch.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// A withdrawal as the service sends it. The amount is in dollars, so 12.5 is shown as $12.50, and
// the fixed creation time lets a test work out the date label exactly.
QJsonObject walletPageWithdrawal(const QString &id, const QString &status, double amount)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("store_id"), QStringLiteral("s1")},
                       {QStringLiteral("amount"), amount},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("created_at"), QStringLiteral("2025-03-05T20:00:00Z")}};
}

// Keeps the page, the permission cubit the page points to, and the data behind the fake answers.
// The two GET handlers read that data on each request, so a change made by a test takes effect
// with the next load.
class StoreWalletPageTest : public testing::WalletServiceFixture {
protected:
    void SetUp() override
    {
        WalletServiceFixture::SetUp();
        // The six rows cover pending, approved, paid, rejected and cancelled. Approved comes
        // twice: w2 carries a QR text and w4 does not, which decides whether a QR button is shown.
        QJsonObject approved = walletPageWithdrawal(QStringLiteral("w2"), QStringLiteral("approved"), 40);
        approved.insert(QStringLiteral("qr_string"), QStringLiteral("00020101021229190015zv_riverside@aclb5204599953038405405"));
        approved.insert(QStringLiteral("bakong_account_number"), QStringLiteral("zv_riverside@aclb"));
        QJsonObject paid = walletPageWithdrawal(QStringLiteral("w3"), QStringLiteral("paid"), 20);
        paid.insert(QStringLiteral("payout_reference"), QStringLiteral("BKG-0419"));
        // The slash in "w/1" is there for the cancel path, where the id must stay a single
        // segment.
        withdrawals = QJsonArray{walletPageWithdrawal(QStringLiteral("w/1"), QStringLiteral("pending"), 12.5), approved,
                                 walletPageWithdrawal(QStringLiteral("w4"), QStringLiteral("approved"), 9), paid,
                                 walletPageWithdrawal(QStringLiteral("w5"), QStringLiteral("rejected"), 5),
                                 walletPageWithdrawal(QStringLiteral("w6"), QStringLiteral("cancelled"), 6)};
        // Answers whichever page is asked for, out of three. Ids carry the page number, t1-0 and
        // then t2-0, so entries of different pages never share one.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("my/wallet/store"), [this](const FakeRequest &r) {
            const int asked = r.queryValue(QStringLiteral("page")).toInt();
            QJsonArray entries;
            // Even rows are payouts of -12.5 and odd rows credits of 4.5. Row 0 is pending, and
            // each third row, from row 0 on, has no note, so one page mixes the kinds of row the
            // ledger has to draw.
            for (int i = 0; i < 20; ++i)
                entries.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("t%1-%2").arg(asked).arg(i)},
                                           {QStringLiteral("type"), i % 2 ? QStringLiteral("credit") : QStringLiteral("payout")},
                                           {QStringLiteral("amount"), i % 2 ? 4.5 : -12.5},
                                           {QStringLiteral("status"), i == 0 ? QStringLiteral("pending") : QStringLiteral("completed")},
                                           {QStringLiteral("note"), i % 3 ? QStringLiteral("Order #ZV-1 · ការបញ្ជាទិញ") : QString()},
                                           {QStringLiteral("created_at"), QStringLiteral("2025-03-05T20:00:00Z")}});
            // Only page 1 carries the test's own balance. Later pages say 3.5, so the label tells
            // which answer set it last.
            return FakeResponse::ok(QJsonObject{
                {QStringLiteral("wallet"), QJsonObject{{QStringLiteral("available"), asked == 1 ? available : QJsonValue(3.5)},
                                                       {QStringLiteral("reserved"), 180},
                                                       {QStringLiteral("balance"), 1250.4}}},
                {QStringLiteral("transactions"), entries},
                {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), asked}, {QStringLiteral("total_pages"), 3}}}});
        });
        service.onHandler(QStringLiteral("GET"), QStringLiteral("my/wallet/withdrawals"), [this](const FakeRequest &) {
            return FakeResponse::ok(QJsonObject{{QStringLiteral("items"), withdrawals}});
        });
        // The POST answers are fixed and leave the withdrawals member alone, so a reload after an
        // action shows the same six rows again.
        service.on(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"),
                   FakeResponse::ok(walletPageWithdrawal(QStringLiteral("new"), QStringLiteral("pending"), 12.5)));
        service.on(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals/*/cancel"),
                   FakeResponse::ok(walletPageWithdrawal(QStringLiteral("w/1"), QStringLiteral("cancelled"), 12.5)));
    }
    void TearDown() override
    {
        // The page holds a plain pointer to the permission cubit, so it goes first, and both go
        // before the base fixture is taken down.
        page.reset();
        holder.reset();
        WalletServiceFixture::TearDown();
    }

    // Builds the page with the view grant, plus manage unless told otherwise, and returns once it
    // is loaded and laid out. It may be called repeatedly in one test: the old page is dropped
    // first, before the permission cubit it points to is replaced.
    void open(bool manage = true, QSize size = QSize(1366, 768))
    {
        page.reset();
        QList<std::pair<QString, QString>> grants{{QStringLiteral("wallet"), QStringLiteral("view")}};
        if (manage)
            grants.append({QStringLiteral("wallet"), QStringLiteral("manage")});
        holder = testing::walletGrants(grants);
        page = std::make_unique<StoreWalletPage>(repo, holder.get());
        page->resize(size);
        page->show();
        // Waits for a wallet and for the end of loading, so both lists have been answered before a
        // test touches the page.
        ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().wallet && !page->cubit().state().loading(); }));
        settle();
    }
    // Gives null when no child has this name and type. Most callers use the result at once, so the
    // name has to exist on the page.
    template <class T = QWidget> T *find(const char *name) const
    {
        return page->findChild<T *>(QLatin1String(name));
    }
    // isVisibleTo() tells whether a widget would show if the page did, so one hidden by itself or
    // inside a hidden tab is left out even though findChildren() lists it.
    QList<QWidget *> visibleNamed(const char *name) const
    {
        QList<QWidget *> out;
        for (QWidget *w : page->findChildren<QWidget *>(QLatin1String(name)))
            if (w->isVisibleTo(page.get()))
                out.append(w);
        return out;
    }
    // The rows get their sizes only once their tab is laid out, hence the settling before anything
    // is clicked.
    void showWithdrawTab()
    {
        find<QTabBar>("storeWalletTabs")->setCurrentIndex(1);
        settle();
    }
    // The withdrawal's one confirmation: shown with the amount, answered with its button.
    QDialog *confirmation() const { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); }
    void answerConfirmation(bool yes)
    {
        // Being there is not enough: a dialog answered earlier may still be a child of the page
        // while hidden, so visibility is checked as well.
        ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
        QTest::mouseClick(confirmation()->findChild<QPushButton *>(yes ? QStringLiteral("confirmActionConfirm")
                                                                       : QStringLiteral("confirmActionCancel")),
                          Qt::LeftButton);
    }
    // Lets the posted layout requests run, so widgets have their sizes before they are clicked.
    static void settle()
    {
        // Laying out one widget can post a new request for those nested in it, so the round is
        // repeated. Three is a fixed number, not a wait until the queue is empty.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    int count(const char *method, const char *path) const { return service.countOf(QLatin1String(method), QLatin1String(path)); }

    // In dollars, as the service would send it, and read when page 1 is asked for. Set it before
    // open() for the page to show it.
    QJsonValue available = 25;
    QJsonArray withdrawals;
    // Declared before the page, so the reverse order of member destruction also takes the page
    // first.
    std::unique_ptr<PermissionCubit> holder;
    std::unique_ptr<StoreWalletPage> page;
};

TEST_F(StoreWalletPageTest, OpensBothListsAndPagesTheLedgerNearItsEnd)
{
    open();
    ASSERT_EQ(count("GET", "my/wallet/store"), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("my/wallet/store"))[0].query.toString(),
              QStringLiteral("page=1&limit=20"));
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("my/wallet/withdrawals"))[0].query.toString(),
              QStringLiteral("page=1&limit=20"));
    // The raw numbers 25, 180 and 1250.4 come out with two decimals and a thousands separator.
    EXPECT_EQ(find<QLabel>("walletAvailable")->text(), QStringLiteral("$25.00"));
    EXPECT_EQ(find<QLabel>("walletOnHold")->text(), QStringLiteral("$180.00"));
    EXPECT_EQ(find<QLabel>("walletTotal")->text(), QStringLiteral("$1,250.40"));
    EXPECT_TRUE(find("walletHoldHint")->isVisibleTo(page.get()));
    EXPECT_EQ(page->ledger()->entries().size(), 20);
    testing::saveScreenshot(page.get(), QStringLiteral("wallet_balance_1366x768"));

    QScrollBar *bar = page->balanceScroll()->verticalScrollBar();
    // The two positions below are measured back from the end, so the bar needs more than 400
    // pixels of travel for the first to lie below the top.
    ASSERT_GT(bar->maximum(), 400);
    // At 400 pixels from the end nothing may be asked for, at 200 the next page must be. The
    // distance that triggers paging therefore lies between the two, and changing it beyond that
    // range breaks this test.
    bar->setValue(bar->maximum() - 400);
    // Nothing is expected to happen, so there is no condition to wait for, only a short time in
    // which a wrong request would show.
    testing::spinFor(50);
    EXPECT_EQ(count("GET", "my/wallet/store"), 1) << "not yet near the end";
    bar->setValue(bar->maximum() - 200);
    // Twenty entries from page 1 and twenty appended from page 2.
    ASSERT_TRUE(testing::waitUntil([this] { return page->ledger()->entries().size() == 40; }));
    EXPECT_EQ(count("GET", "my/wallet/store"), 2);
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("my/wallet/store"))[1].queryValue(QStringLiteral("page")),
              QStringLiteral("2"));
    // The balances that came with page 2 replace those of page 1 in the card.
    EXPECT_EQ(find<QLabel>("walletAvailable")->text(), QStringLiteral("$3.50"));
}

TEST_F(StoreWalletPageTest, AmountsAreCheckedInWholeCentsBeforeAnythingIsSent)
{
    // One attempt: the balance the service reports, the text put in the field, and what must come
    // of it.
    struct Case {
        double available;
        const char *typed;
        const char *outcome; // a toast key, or the body sent
    };
    // Asking for the full balance passes, as with 1.29 of 1.29, while 1.3 is one cent too much. A
    // balance of 10.005 allows 10 but not 10.01, so the half cent is not rounded up into money to
    // withdraw. Empty, 0 and 0.99 are refused as invalid whatever the balance. Bodies are compared
    // byte for byte, so a whole amount has to go out as 25.0.
    const Case cases[] = {
        {25, "0.99", "wallet.withdraw.amount_invalid"},  {25, "", "wallet.withdraw.amount_invalid"},
        {25, "25", R"({"amount":25.0})"},                {25, "25.01", "wallet.withdraw.exceeds_available"},
        {1.29, "1.29", R"({"amount":1.29})"},            {1.29, "1.3", "wallet.withdraw.exceeds_available"},
        {10.005, "10", R"({"amount":10.0})"},            {10.005, "10.01", "wallet.withdraw.exceeds_available"},
        {25, "0", "wallet.withdraw.amount_invalid"},
    };
    for (const Case &c : cases) {
        // Set before open(), because the new page takes its balance from the load made there.
        available = c.available;
        open();
        showWithdrawTab();
        testing::ToastRecorder toasts(page.get());
        // Without this the POST of an earlier case would be counted again in this one.
        service.clearRequests();
        find<QLineEdit>("walletAmountField")->setText(QString::fromLatin1(c.typed));
        // A note of nothing but spaces counts as no note: the expected bodies have no note key.
        find<QLineEdit>("walletNoteField")->setText(QStringLiteral("   "));
        QTest::mouseClick(find<QPushButton>("walletSubmitButton"), Qt::LeftButton);
        const QString outcome = QString::fromLatin1(c.outcome);
        // An opening brace marks a body, so the case must go through the confirmation and be sent.
        // Anything else is a toast key, and the case must end there without a POST.
        if (outcome.startsWith(u'{')) {
            answerConfirmation(true);
            ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("wallet.withdraw.requested")); })) << c.typed;
            ASSERT_EQ(count("POST", "my/wallet/withdrawals"), 1);
            EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"))[0].body,
                      outcome.toLatin1());
            // An accepted request empties both fields, while the refused cases below keep what was
            // typed for correction.
            EXPECT_TRUE(find<QLineEdit>("walletAmountField")->text().isEmpty());
            EXPECT_TRUE(find<QLineEdit>("walletNoteField")->text().isEmpty());
        } else {
            ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t(outcome)); })) << c.typed;
            EXPECT_EQ(count("POST", "my/wallet/withdrawals"), 0) << c.typed;
            EXPECT_EQ(find<QLineEdit>("walletAmountField")->text(), QString::fromLatin1(c.typed));
        }
    }
}

TEST_F(StoreWalletPageTest, WhatCannotBeAnAmountStaysAsTypedAndIsRefusedUnderTheField)
{
    struct Case {
        const char *typed;
        const char *message;
    };
    // The message depends on how far the text gets. "1.2.3-a", "-" and "abc" are not numbers at
    // all; "-5" is one but lies below 0; "12.345" has a decimal too many; fifteen nines exceed the
    // upper limit of 10000000.
    const Case cases[] = {
        {"12.345", "Enter at most 2 decimals"},     {"1.2.3-a", "Enter a number, digits only"},
        {"-5", "Enter 0 or more"},                   {"-", "Enter a number, digits only"},
        {"abc", "Enter a number, digits only"},      {"999999999999999", "Enter 10000000 or less"},
    };
    open();
    showWithdrawTab();
    auto *amount = find<QLineEdit>("walletAmountField");
    auto *message = find<QLabel>("walletAmountFieldMessage");
    testing::ToastRecorder toasts(page.get());
    for (const Case &c : cases) {
        service.clearRequests();
        amount->clear();
        // Typed key by key, since setText() would not pass through the key handling that could
        // swallow a character. The text must read exactly as typed before Return is pressed and
        // after the refusal.
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed));
        QTest::keyClick(amount, Qt::Key_Return);
        testing::spinFor(20);
        EXPECT_TRUE(message->isVisibleTo(page.get())) << c.typed;
        EXPECT_EQ(message->text(), QString::fromLatin1(c.message));
        // Null, not just hidden: for a refused amount the confirmation is not even created.
        EXPECT_EQ(confirmation(), nullptr) << c.typed;
        EXPECT_EQ(count("POST", "my/wallet/withdrawals"), 0) << c.typed;
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed));
    }
    // Corrected, the message goes.
    amount->clear();
    // The message has to go while typing, without another Return.
    QTest::keyClicks(amount, QStringLiteral("12"));
    EXPECT_FALSE(message->isVisibleTo(page.get()));
}

TEST_F(StoreWalletPageTest, ARefusedRequestKeepsTheFieldsAndANoteIsSentTrimmed)
{
    // Takes the place of the fixture's accepting answer for this test.
    service.on(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"),
               FakeResponse::failure(400, QStringLiteral("Amount exceeds the available balance")));
    open();
    showWithdrawTab();
    testing::ToastRecorder toasts(page.get());
    find<QLineEdit>("walletAmountField")->setText(QStringLiteral("12.5"));
    find<QLineEdit>("walletNoteField")->setText(QStringLiteral("  rent  "));
    // Return in the note field submits as well, not only in the amount field.
    QTest::keyClick(find<QLineEdit>("walletNoteField"), Qt::Key_Return);
    answerConfirmation(true);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Amount exceeds the available balance")); }));
    // The spaces around the note are cut in the body alone. The field below still holds the text
    // as typed.
    EXPECT_EQ(service.requestsTo(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"))[0].body,
              QByteArray(R"({"amount":12.5,"note":"rent"})"));
    EXPECT_EQ(find<QLineEdit>("walletAmountField")->text(), QStringLiteral("12.5"));
    EXPECT_EQ(find<QLineEdit>("walletNoteField")->text(), QStringLiteral("  rent  "));
    // The button works again after the refusal, so the request can be corrected and sent once
    // more.
    EXPECT_TRUE(find<QPushButton>("walletSubmitButton")->isEnabled());
}

TEST_F(StoreWalletPageTest, ARequestGoesOutOncePerPress)
{
    open();
    showWithdrawTab();
    testing::ToastRecorder toasts(page.get());
    find<QLineEdit>("walletAmountField")->setText(QStringLiteral("12.5"));
    auto *submit = find<QPushButton>("walletSubmitButton");
    // Enter asks first; declined, nothing is sent.
    QTest::keyClick(find<QLineEdit>("walletAmountField"), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    // The confirmation formats the typed 12.5 as money, so the user agrees to $12.50.
    EXPECT_EQ(confirmation()->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(), QStringLiteral("$12.50"));
    answerConfirmation(false);
    testing::spinFor(30);
    EXPECT_EQ(count("POST", "my/wallet/withdrawals"), 0);
    // The answer waits until the presses below are made, however fast the machine answers.
    service.holdAnswersTo(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"));
    // The button is disabled as soon as the confirmation is asked for, before anything is sent.
    // The second click therefore lands on a disabled button and cannot start another request.
    QTest::mouseClick(submit, Qt::LeftButton);
    EXPECT_FALSE(submit->isEnabled());
    QTest::mouseClick(submit, Qt::LeftButton);
    answerConfirmation(true);
    // The presses that follow are meant for the time when the POST is out, so the cubit has to be
    // submitting first.
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit().state().submitting; }));
    QTest::keyClick(find<QLineEdit>("walletAmountField"), Qt::Key_Return);
    const QList<QWidget *> cancels = visibleNamed("walletCancelRequest");
    // Just one of the six rows, w/1, is pending, and so just one offers a cancel button.
    ASSERT_EQ(cancels.size(), 1);
    EXPECT_FALSE(cancels[0]->isEnabled());
    QTest::mouseClick(static_cast<QPushButton *>(cancels[0]), Qt::LeftButton);
    // One held answer means that the extra Return and the click on the disabled cancel button sent
    // no further request of this kind.
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 1; }));
    service.stopHolding();
    service.releaseHeld(0);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("wallet.withdraw.requested")); }));
    EXPECT_EQ(count("POST", "my/wallet/withdrawals"), 1);
    EXPECT_EQ(page->findChild<QDialog *>(QStringLiteral("walletCancelDialog")), nullptr);
    // Two list requests: the one from opening and the one after the success. The wait for the end
    // of loading keeps the test from finishing in the middle of the reload.
    ASSERT_TRUE(testing::waitUntil([this] { return count("GET", "my/wallet/withdrawals") == 2 && !page->cubit().state().loading(); }));
}

TEST_F(StoreWalletPageTest, ARequestWhoseConnectionDropsReloadsBothLists)
{
    // No answer at all, unlike the 400 above: the page cannot know whether the request arrived, so
    // it must fetch both lists again to find out.
    FakeResponse dropped;
    dropped.dropConnection = true;
    service.on(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals"), dropped);
    open();
    showWithdrawTab();
    testing::ToastRecorder toasts(page.get());
    find<QLineEdit>("walletAmountField")->setText(QStringLiteral("12.5"));
    QTest::mouseClick(find<QPushButton>("walletSubmitButton"), Qt::LeftButton);
    answerConfirmation(true);
    ASSERT_TRUE(testing::waitUntil([this] {
        // Each list counts 2, one request from opening and one from the reload.
        return count("GET", "my/wallet/store") == 2 && count("GET", "my/wallet/withdrawals") == 2 && !page->cubit().state().loading();
    }));
    EXPECT_EQ(count("POST", "my/wallet/withdrawals"), 1);
    // Some toast has to appear; its wording is not pinned down here.
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    // The amount stays, since the request was not confirmed as taken.
    EXPECT_EQ(find<QLineEdit>("walletAmountField")->text(), QStringLiteral("12.5"));
}

TEST_F(StoreWalletPageTest, CancellingAsksThroughTheOneConfirmationAndEnterKeepsTheRequest)
{
    open();
    showWithdrawTab();
    testing::ToastRecorder toasts(page.get());
    // Looked up anew for each use, as the row may have been rebuilt in the meantime. value(0)
    // gives null on an empty list, which the assertion below catches.
    auto cancelButton = [this] { return static_cast<QPushButton *>(visibleNamed("walletCancelRequest").value(0)); };
    ASSERT_TRUE(cancelButton());
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    EXPECT_EQ(confirmation()->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text(), QStringLiteral("$12.50"));
    // Destructive: Enter presses Cancel, so the request stays.
    QTest::keyClick(confirmation(), Qt::Key_Return);
    // The closed dialog may be gone already or only hidden, and either will do.
    ASSERT_TRUE(testing::waitUntil([&] { return !confirmation() || !confirmation()->isVisible(); }));
    testing::spinFor(50);
    EXPECT_EQ(count("POST", "my/wallet/withdrawals/*/cancel"), 0);

    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    answerConfirmation(true);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("wallet.withdraw.cancelled")); }));
    const QList<FakeRequest> sent = service.requestsTo(QStringLiteral("POST"), QStringLiteral("my/wallet/withdrawals/*/cancel"));
    ASSERT_EQ(sent.size(), 1);
    // The slash of "w/1" is sent as %2F. Unescaped, it would split the id into two path segments
    // and the address would no longer name this withdrawal.
    EXPECT_EQ(sent[0].path, QStringLiteral("my/wallet/withdrawals/w%2F1/cancel"));
    EXPECT_TRUE(sent[0].body.isEmpty());
}

TEST_F(StoreWalletPageTest, WithoutManageThePageIsReadOnly)
{
    // Without the manage grant the form and the cancel button are gone, but the balance and all
    // six requests can still be read.
    open(false);
    showWithdrawTab();
    EXPECT_FALSE(find("walletWithdrawForm")->isVisibleTo(page.get()));
    EXPECT_TRUE(visibleNamed("walletCancelRequest").isEmpty());
    EXPECT_EQ(find<QLabel>("walletWithdrawAvailable")->text(), QStringLiteral("$25.00"));
    EXPECT_EQ(visibleNamed("walletRequestCard").size(), 6);
}

TEST_F(StoreWalletPageTest, RequestsShowTheirChipQrAndReference)
{
    open(true, QSize(480, 860));
    showWithdrawTab();
    QStringList chips;
    // Compares the last part of each label key, the text after its final dot, so the check does
    // not depend on the interface language. The order is that of the list the service sent.
    for (auto *chip : page->findChildren<WithdrawalStatusChip *>())
        chips.append(chip->look().labelKey.section(u'.', -1));
    EXPECT_EQ(chips, (QStringList{QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("approved"),
                                  QStringLiteral("paid"), QStringLiteral("rejected"), QStringLiteral("cancelled")}));
    const QList<QWidget *> qrButtons = visibleNamed("walletViewQr");
    ASSERT_EQ(qrButtons.size(), 1) << "an approved request without a QR text has no button";
    // Only the paid request w3 came with a payout reference.
    ASSERT_EQ(visibleNamed("walletPayoutReference").size(), 1);
    EXPECT_TRUE(static_cast<QLabel *>(visibleNamed("walletPayoutReference")[0])->text().contains(QStringLiteral("BKG-0419")));
    // The expected text goes through the same walletDateText() as the label, so the check holds in
    // whatever time zone the machine runs.
    EXPECT_EQ(static_cast<QLabel *>(visibleNamed("walletRequestDate")[0])->text(),
              walletDateText(QDateTime::fromString(QStringLiteral("2025-03-05T20:00:00Z"), Qt::ISODate)));
    testing::saveScreenshot(page.get(), QStringLiteral("wallet_withdraw_480x860"));

    QTest::mouseClick(static_cast<QPushButton *>(qrButtons[0]), Qt::LeftButton);
    WithdrawalQrDialog *dialog = nullptr;
    // The condition also assigns the dialog, which is null until the click has been handled.
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = page->findChild<WithdrawalQrDialog *>()) && dialog->isVisible(); }));
    // Reads the drawn symbol back into text, which proves that it can be scanned and carries the
    // full QR text, not merely that an image is there.
    const BarcodeDetection read = BarcodeDecoder::decode(dialog->symbol());
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0], QStringLiteral("00020101021229190015zv_riverside@aclb5204599953038405405"));
    EXPECT_EQ(dialog->symbol().width(), WithdrawalQrDialog::symbolSide);
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("withdrawalQrAccount"))->text().contains(QStringLiteral("zv_riverside@aclb")));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("withdrawalQrAmount"))->text(), QStringLiteral("$40.00"));
    // The page is 480 wide in this test, and the dialog has to stay well inside it.
    EXPECT_LE(dialog->width(), 360);
    testing::saveScreenshot(dialog, QStringLiteral("wallet_qr_dialog"));
    dialog->reject();

    // Built directly, because the page offers no button that would open the dialog for a request
    // without a QR text. It then shows a line of text in place of a symbol.
    WithdrawalQrDialog none(testing::walletRequestOf(QStringLiteral("w9"), QStringLiteral("approved")));
    EXPECT_TRUE(none.symbol().isNull());
    EXPECT_EQ(none.findChild<QLabel *>(QStringLiteral("withdrawalQrNone"))->text(), t("wallet.withdraw.no_qr"));
}

TEST_F(StoreWalletPageTest, AFailedFirstLoadShowsItsTextAndRetries)
{
    // The first answer succeeds as HTTP but has an object where the list belongs, so the load
    // fails on its content. The retry gets a proper, empty list.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("my/wallet/withdrawals"),
                       {FakeResponse::ok(QJsonObject{{QStringLiteral("items"), QJsonObject{}}}),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("items"), QJsonArray{}}})});
    // open() is no use here, as it waits for a wallet that this first load does not bring.
    holder = testing::walletGrants({});
    page = std::make_unique<StoreWalletPage>(repo, holder.get());
    page->show();
    ASSERT_TRUE(testing::waitUntil([this] { return find("storeWalletError") && find("storeWalletError")->isVisible(); }));
    const QString shown = page->cubit().state().error.value_or(QString());
    // The error names the field that was wrong, which ties the message to the malformed answer.
    EXPECT_TRUE(shown.contains(QStringLiteral("items"))) << shown.toStdString();
    QTest::mouseClick(find("storeWalletError")->findChild<QPushButton *>(QStringLiteral("errorViewRetry")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().wallet.has_value(); }));
    EXPECT_EQ(count("GET", "my/wallet/withdrawals"), 2);
}

// A page goes while its request is out: the answer, a success or a refusal, shows nothing over the
// window the page stood in and sends nothing more.
TEST_F(StoreWalletPageTest, AnAnswerAfterThePageWentShowsNothing)
{
    using Scripted = std::shared_ptr<testing::ScriptedWalletRepository>;
    // The manage grant is needed for the withdrawal case, since the form is hidden without it.
    holder = testing::walletGrants({{QStringLiteral("wallet"), QStringLiteral("view")}, {QStringLiteral("wallet"), QStringLiteral("manage")}});
    // Each start builds a page inside the given window and returns it with a request waiting at
    // the gate. The failing field names that request for the refused round.
    const struct {
        const char *name;
        const char *failing;
        std::function<QWidget *(const Scripted &, QWidget *)> start;
    } cases[] = {
        {"first load", "wallet",
         [this](const Scripted &r, QWidget *window) -> QWidget * {
             // Closed before the page is built, because the page asks for its lists straight away
             // and that load is the request to be held.
             r->gate.open = false;
             return new StoreWalletPage(r, holder.get(), window);
         }},
        {"withdrawal request", "request",
         [this](const Scripted &r, QWidget *window) -> QWidget * {
             auto *shown = new StoreWalletPage(r, holder.get(), window);
             // Closed only after the page is built, so the first load is not held and the
             // withdrawal request is what waits at the gate.
             r->gate.open = false;
             shown->findChild<QLineEdit *>(QStringLiteral("walletAmountField"))->setText(QStringLiteral("12.5"));
             shown->findChild<QPushButton *>(QStringLiteral("walletSubmitButton"))->click();
             // The withdrawal's confirmation, answered yes.
             QDialog *ask = nullptr;
             testing::waitUntil([&] { return (ask = shown->findChild<QDialog *>(QStringLiteral("confirmAction"))) && ask->isVisible(); });
             // If no dialog came up, nothing is sent, and the loop's check for a waiting request
             // then fails the case.
             if (ask)
                 ask->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
             testing::waitUntil([&] { return !r->gate.waiting.empty(); });
             return shown;
         }},
        {"approve", "approve",
         [](const Scripted &r, QWidget *window) -> QWidget * {
             // The request has to be in the queue before the page is built, since its approve
             // button is looked up right after.
             r->queue.insert(QStringLiteral("pending"), {testing::walletRequestOf(QStringLiteral("p1"), QStringLiteral("pending"))});
             auto *shown = new AdminStoreWithdrawalsPage(r, window);
             r->gate.open = false;
             shown->findChild<QPushButton *>(QStringLiteral("adminWithdrawalApprove"))->click();
             QDialog *ask = nullptr;
             testing::waitUntil([&] { return (ask = shown->findChild<QDialog *>(QStringLiteral("confirmAction"))) && ask->isVisible(); });
             if (ask)
                 ask->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"))->click();
             testing::waitUntil([&] { return !r->gate.waiting.empty(); });
             return shown;
         }},
    };
    for (const auto &c : cases) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (refused ? " refused" : ""));
            auto scripted = std::make_shared<testing::ScriptedWalletRepository>();
            QWidget window;
            auto *layout = new QVBoxLayout(&window);
            window.resize(900, 700);
            window.show();
            // The recorder watches the window and not the page, so it would still catch a toast
            // shown after the page is gone.
            testing::ToastRecorder toasts(&window);
            QWidget *shown = c.start(scripted, &window);
            layout->addWidget(shown);
            ASSERT_FALSE(scripted->gate.waiting.empty());
            const QStringList sent = scripted->calls;
            // Deleting a child takes it out of its parent, so the window does not delete the page
            // a second time when it goes out of scope.
            delete shown;
            if (refused)
                scripted->failing = {QString::fromLatin1(c.failing)};
            scripted->gate.release();
            // A fixed time for a stray toast or request to show itself, as there is nothing to
            // wait for.
            testing::spinFor(50);
            EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
            EXPECT_EQ(scripted->calls, sent);
        }
    }
}

TEST_F(StoreWalletPageTest, ANewInterfaceLanguageReachesTheOpenPage)
{
    open(true, QSize(480, 860));
    showWithdrawTab();
    // Each pair ties a widget's object name to the translation key whose text it should show. What
    // comes back lists the texts that did not follow the change of language, so it has to be
    // empty.
    const QStringList left = testing::textsLeftUntranslated(page.get(), page.get(),
                                                            {{"storeWalletAppBar", "wallet.title"},
                                                             {"walletHoldHint", "wallet.hold_hint"},
                                                             {"walletLedgerEmpty", "wallet.empty"},
                                                             {"walletSubmitButton", "wallet.withdraw.submit"},
                                                             {"walletNoRequests", "wallet.withdraw.no_requests"},
                                                             {"walletCancelRequest", "common.cancel"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
    // The page still shows the Khmer it was given.
    const Translator &translator = Translator::instance();
    // textIn() names the language outright, so the expected text does not depend on which language
    // is current by now.
    EXPECT_EQ(find<QTabBar>("storeWalletTabs")->tabText(1), translator.textIn(QStringLiteral("km"), QStringLiteral("wallet.tabs.withdraw")));
}

} // namespace
} // namespace zv
