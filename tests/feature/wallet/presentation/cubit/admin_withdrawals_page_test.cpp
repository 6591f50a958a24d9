/*
 * Exercises the administrators' withdrawal page through its widgets: filters, approve, reject and
 * paid actions, the QR dialog, access and translation. The fixture answers list calls from a map
 * keyed by status, which tests change to decide what the next load shows. A test opens the page,
 * clicks, waits on the cubit's state or the recorded requests, and then checks both the request
 * and the screen. Loads and dialogs are asynchronous, so checking straight after a click would see
 * the old state.
 */
#include "../../wallet_fixture.h"

#include "feature/wallet/presentation/cubit/admin_withdrawals_cubit.h"
#include "feature/wallet/presentation/pages/admin_store_withdrawals_page.h"
#include "feature/wallet/presentation/widgets/withdrawal_qr_dialog.h"
#include "shared/widgets/admin_only_page.h"
#include "support/language_switch.h"
#include "support/plain_text_check.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// With a name the store is sent as an object, without one as a bare id, which are the two forms
// the page has to show. Store ids derive from the request id: "x1" gives "s-x1".
QJsonObject queueRequest(const QString &id, const QString &status, bool named = true)
{
    QJsonObject o{{QStringLiteral("_id"), id},
                  {QStringLiteral("amount"), 84.5},
                  {QStringLiteral("status"), status},
                  {QStringLiteral("note"), QStringLiteral("ប្រាក់ចំណេញប្រចាំសប្តាហ៍")},
                  {QStringLiteral("bakong_account_number"), QStringLiteral("sokha@wing")},
                  {QStringLiteral("created_at"), QStringLiteral("2025-03-05T08:00:00Z")}};
    if (named)
        o.insert(QStringLiteral("store_id"), QJsonObject{{QStringLiteral("_id"), QString(QStringLiteral("s-") + id)},
                                                        {QStringLiteral("name"), QStringLiteral("ហាងកាហ្វេសុខា Sokha Coffee")}});
    else
        o.insert(QStringLiteral("store_id"), QString(QStringLiteral("s-") + id));
    return o;
}

class AdminWithdrawalsPageTest : public testing::WalletServiceFixture {
protected:
    void SetUp() override
    {
        WalletServiceFixture::SetUp();
        queue.insert(QStringLiteral("pending"), QJsonArray{queueRequest(QStringLiteral("p1"), QStringLiteral("pending"))});
        // The map is read at call time, so a change made after opening shows up on the next load.
        // A status without an entry gives an empty list, and a query without a status looks under
        // the empty key.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("admin/store-withdrawals"), [this](const FakeRequest &r) {
            return FakeResponse::ok(QJsonObject{{QStringLiteral("items"), queue.value(r.queryValue(QStringLiteral("status")))}});
        });
        // Empties the pending list as it answers, as a real queue would, so the reload that
        // follows finds nothing. The answer adds the QR text that the listed record lacks.
        service.onHandler(QStringLiteral("POST"), QStringLiteral("admin/store-withdrawals/*/approve"), [this](const FakeRequest &) {
            QJsonObject approved = queueRequest(QStringLiteral("p1"), QStringLiteral("approved"));
            approved.insert(QStringLiteral("qr_string"), QStringLiteral("00020101021229140010sokha@wing"));
            queue.insert(QStringLiteral("pending"), QJsonArray{});
            return FakeResponse::ok(approved);
        });
        // Both actions get the same canned record, whose id and status need not fit the request.
        // Tests on them should look at what was sent, not at the status that came back.
        for (const char *action : {"reject", "paid"})
            service.on(QStringLiteral("POST"), QStringLiteral("admin/store-withdrawals/*/") + QLatin1String(action),
                       FakeResponse::ok(queueRequest(QStringLiteral("p1"), QStringLiteral("rejected"))));
    }
    void TearDown() override
    {
        // The page was built on the repository, so it goes before the base fixture is torn down.
        page.reset();
        WalletServiceFixture::TearDown();
    }
    void open(QSize size = QSize(1366, 768))
    {
        page = std::make_unique<AdminStoreWithdrawalsPage>(repo);
        page->resize(size);
        page->show();
        // Both halves are needed: loading is also false before the first load begins, and the
        // request is counted before its answer has been handled.
        ASSERT_TRUE(testing::waitUntil([this] { return count("GET", "admin/store-withdrawals") >= 1 && !page->cubit().state().loading; }));
    }
    int count(const char *method, const char *path) const { return service.countOf(QLatin1String(method), QLatin1String(path)); }
    QList<FakeRequest> sent(const char *path) const { return service.requestsTo(QStringLiteral("POST"), QLatin1String(path)); }
    template <class T = QWidget> QList<T *> visible(const char *name) const
    {
        // Hidden widgets stay in the tree, so finding them by name is not enough. Visibility is
        // judged relative to the page, which leaves out those hidden themselves or inside a hidden
        // parent.
        QList<T *> out;
        for (T *w : page->findChildren<T *>(QLatin1String(name)))
            if (w->isVisibleTo(page.get()))
                out.append(w);
        return out;
    }
    // Null when no confirmation exists, which answerPrompt uses to tell that the old one is gone.
    QDialog *prompt() const { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); }
    // Opens the one confirmation with `button` and confirms it with `text` as its note, or cancels
    // it when none.
    void answerPrompt(QPushButton *button, const std::optional<QString> &text)
    {
        // The prompt opens asynchronously, so its fields can be looked up only after the wait.
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([this] { return prompt() && prompt()->isVisible(); }));
        // Not every prompt has a text field. Where there is one it must start empty, so text from
        // an earlier prompt cannot be sent with this one.
        auto *field = prompt()->findChild<QLineEdit *>(QStringLiteral("confirmActionReason"));
        if (field)
            EXPECT_TRUE(field->text().isEmpty());
        if (text) {
            if (field)
                field->setText(*text);
            QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm")), Qt::LeftButton);
        } else {
            QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel")), Qt::LeftButton);
        }
        // Waits until the dialog is gone from the tree, not just hidden; otherwise the next
        // prompt() could find the old one.
        ASSERT_TRUE(testing::waitUntil([this] { return !prompt(); }));
    }

    QHash<QString, QJsonArray> queue;
    std::unique_ptr<AdminStoreWithdrawalsPage> page;
};

TEST_F(AdminWithdrawalsPageTest, OpensOnPendingAndTheAllChipAsksWithoutStatus)
{
    open();
    // The first load must ask for pending requests by itself, before a filter has been clicked.
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("admin/store-withdrawals"))[0].query.toString(),
              QStringLiteral("status=pending&page=1&limit=50"));
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("withdrawalFilter_pending"))->isChecked());
    ASSERT_EQ(visible("adminWithdrawalCard").size(), 1);
    EXPECT_EQ(visible<QLabel>("adminWithdrawalStore")[0]->toolTip(), QStringLiteral("ហាងកាហ្វេសុខា Sokha Coffee"));
    testing::saveScreenshot(page.get(), QStringLiteral("withdrawals_queue_1366x768"));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("withdrawalFilter_all")), Qt::LeftButton);
    // Exactly two: one load from opening and one from the click. More would mean the chip loads
    // twice.
    ASSERT_TRUE(testing::waitUntil([this] { return count("GET", "admin/store-withdrawals") == 2 && !page->cubit().state().loading; }));
    EXPECT_EQ(service.requestsTo(QStringLiteral("GET"), QStringLiteral("admin/store-withdrawals"))[1].query.toString(),
              QStringLiteral("page=1&limit=50"));
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("withdrawalFilter_all"))->isChecked());
    // The map has no entry under the empty key in this test, so the unfiltered list comes back
    // empty.
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("adminWithdrawalsEmpty"))->isVisible());
}

TEST_F(AdminWithdrawalsPageTest, ApprovingTheOnlyPendingOneShowsItsQrAndLeavesTheFilterEmpty)
{
    open();
    // Approving asks once with the amount; a cancel sends nothing.
    answerPrompt(visible<QPushButton>("adminWithdrawalApprove")[0], std::nullopt);
    // Gives a request sent by mistake time to arrive; checking at once could pass too early.
    testing::spinFor(50);
    EXPECT_TRUE(sent("admin/store-withdrawals/*/approve").isEmpty());
    // Done by hand this time, because the amount has to be read while the prompt is still open.
    QTest::mouseClick(visible<QPushButton>("adminWithdrawalApprove")[0], Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return prompt() && prompt()->isVisible(); }));
    EXPECT_TRUE(prompt()->findChild<QLabel *>(QStringLiteral("confirmActionAmount"))->text().startsWith(u'$'));
    QTest::mouseClick(prompt()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm")), Qt::LeftButton);
    WithdrawalQrDialog *dialog = nullptr;
    // The pointer is set by the wait itself, and a dialog that exists but is not shown yet does
    // not count.
    ASSERT_TRUE(testing::waitUntil([&] { return (dialog = page->findChild<WithdrawalQrDialog *>()) && dialog->isVisible(); }));
    ASSERT_EQ(sent("admin/store-withdrawals/*/approve").size(), 1);
    EXPECT_EQ(sent("admin/store-withdrawals/*/approve")[0].body, QByteArray("{}"));
    // The QR text comes from the approve answer, so a drawn symbol shows that the answer reached
    // the dialog.
    EXPECT_FALSE(dialog->symbol().isNull());
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<QWidget *>(QStringLiteral("adminWithdrawalsEmpty"))->isVisible(); }));
    // One load on opening and one after the approval; the cancelled prompt caused none.
    EXPECT_EQ(count("GET", "admin/store-withdrawals"), 2);
    dialog->reject();
}

TEST_F(AdminWithdrawalsPageTest, PromptsSendTrimmedNotesAndACancelledOneSendsNothing)
{
    // Added before opening, though it is not shown until the approved filter is chosen.
    queue.insert(QStringLiteral("approved"), QJsonArray{queueRequest(QStringLiteral("a1"), QStringLiteral("approved"))});
    open();
    testing::ToastRecorder toasts(page.get());
    // Finds the button anew on each use, since a reload may have replaced the card it was on.
    auto reject = [this] { return visible<QPushButton>("adminWithdrawalReject")[0]; };
    answerPrompt(reject(), std::nullopt);
    testing::spinFor(50);
    EXPECT_TRUE(sent("admin/store-withdrawals/*/reject").isEmpty());
    // Nothing but spaces is trimmed to nothing, so the note is left out and the body is "{}".
    answerPrompt(reject(), QStringLiteral("   "));
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("wallet.admin.rejected")); }));
    // The toast alone is not enough: while the action or the reload is running, the button may be
    // disabled or about to be replaced.
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().loading && !page->cubit().state().submitting; }));
    // The reject answer leaves the pending list as it was, so the same card is there to be
    // rejected a second time.
    answerPrompt(reject(), QStringLiteral(" late "));
    ASSERT_TRUE(testing::waitUntil([this] { return sent("admin/store-withdrawals/*/reject").size() == 2; }));
    EXPECT_EQ(sent("admin/store-withdrawals/*/reject")[0].body, QByteArray("{}"));
    EXPECT_EQ(sent("admin/store-withdrawals/*/reject")[1].body, QByteArray(R"({"note":"late"})"));
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().loading && !page->cubit().state().submitting; }));

    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("withdrawalFilter_approved")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return !visible("adminWithdrawalMarkPaid").isEmpty(); }));
    // The record a1 has no qr_string. It can still be marked paid, so payment does not depend on a
    // QR.
    EXPECT_FALSE(visible<QPushButton>("adminWithdrawalViewQr")[0]->isEnabled()) << "no QR text";
    EXPECT_TRUE(visible<QPushButton>("adminWithdrawalMarkPaid")[0]->isEnabled());
    answerPrompt(visible<QPushButton>("adminWithdrawalMarkPaid")[0], QStringLiteral("KHR-1"));
    ASSERT_TRUE(testing::waitUntil([this] { return sent("admin/store-withdrawals/*/paid").size() == 1; }));
    // The id must be that of the card clicked, a1, and not the p1 in the canned answers.
    EXPECT_EQ(sent("admin/store-withdrawals/*/paid")[0].path, QStringLiteral("admin/store-withdrawals/a1/paid"));
    EXPECT_EQ(sent("admin/store-withdrawals/*/paid")[0].body, QByteArray(R"({"payout_reference":"KHR-1"})"));
}

TEST_F(AdminWithdrawalsPageTest, AnActionGoesOutOnceAndItsButtonsWaitForIt)
{
    FakeResponse slow = FakeResponse::ok(queueRequest(QStringLiteral("p1"), QStringLiteral("approved")));
    // Keeps the request in flight long enough to see the disabled buttons and to try further
    // clicks.
    slow.delayMs = 300;
    service.on(QStringLiteral("POST"), QStringLiteral("admin/store-withdrawals/*/approve"), slow);
    open();
    QPushButton *approve = visible<QPushButton>("adminWithdrawalApprove")[0];
    QTest::mouseClick(approve, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return prompt() && prompt()->isVisible(); }));
    // The first click may delete the dialog along with its button; QPointer then turns null, and
    // the second click is left out.
    QPointer<QPushButton> yes = prompt()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm"));
    QTest::mouseClick(yes, Qt::LeftButton);
    if (yes)
        QTest::mouseClick(yes, Qt::LeftButton);
    // Both actions on the card are blocked while one is under way, so a reject cannot overtake the
    // approval.
    ASSERT_TRUE(testing::waitUntil([&] { return !approve->isEnabled(); }));
    EXPECT_FALSE(visible<QPushButton>("adminWithdrawalReject")[0]->isEnabled());
    // A disabled button ignores the click. The count below would be 2 if it did not.
    QTest::mouseClick(approve, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChild<WithdrawalQrDialog *>() != nullptr; }));
    // Three chances to send twice have passed by now: the double confirm, the click on the waiting
    // button and the delay.
    EXPECT_EQ(sent("admin/store-withdrawals/*/approve").size(), 1);
    // This slow answer has no qr_string, unlike the fixture's, so the dialog shows a label in
    // place of a symbol.
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("withdrawalQrNone"))) << "approved without a QR text";
}

TEST_F(AdminWithdrawalsPageTest, CardsShowTheStoreIdWithoutANameAndOnlyStatusTextWhenSettled)
{
    // The empty key is what a query without a status looks up, so these three appear under the
    // "all" chip. The first has a bare store id.
    queue.insert(QString(), QJsonArray{queueRequest(QStringLiteral("x1"), QStringLiteral("paid"), false),
                                       queueRequest(QStringLiteral("x2"), QStringLiteral("rejected")),
                                       queueRequest(QStringLiteral("x3"), QStringLiteral("cancelled"))});
    open(QSize(480, 860));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("withdrawalFilter_all")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return visible("adminWithdrawalCard").size() == 3; }));
    // Without a name the id stands in for it: "s-x1" comes from the request id x1.
    EXPECT_EQ(visible<QLabel>("adminWithdrawalStore")[0]->toolTip(), QStringLiteral("s-x1"));
    QStringList texts;
    for (QLabel *label : visible<QLabel>("adminWithdrawalStatusText"))
        texts.append(label->text());
    // Compared as a whole list, so the cards must also keep the order of the answer.
    EXPECT_EQ(texts, (QStringList{t("wallet.withdraw.status.paid"), t("wallet.withdraw.status.rejected"),
                                  t("wallet.withdraw.status.cancelled")}));
    // Paid, rejected and cancelled requests are final, so no action may be offered on any of the
    // three.
    for (const char *name : {"adminWithdrawalApprove", "adminWithdrawalReject", "adminWithdrawalMarkPaid", "adminWithdrawalViewQr"})
        EXPECT_TRUE(visible(name).isEmpty()) << name;
    testing::saveScreenshot(page.get(), QStringLiteral("withdrawals_queue_480x860"));
}

TEST_F(AdminWithdrawalsPageTest, AStoreNameAndANoteWithTagsShowAsTyped)
{
    QJsonObject tagged = queueRequest(QStringLiteral("t1"), QStringLiteral("pending"));
    // Replaces the store set by queueRequest, so both the name and the note hold text that looks
    // like markup.
    tagged.insert(QStringLiteral("store_id"),
                  QJsonObject{{QStringLiteral("_id"), QStringLiteral("s-t1")}, {QStringLiteral("name"), testing::markupName()}});
    tagged.insert(QStringLiteral("note"), testing::markupName());
    queue.insert(QStringLiteral("pending"), QJsonArray{tagged});
    open();
    ASSERT_TRUE(testing::waitUntil([this] { return visible("adminWithdrawalCard").size() == 1; }));
    const testing::OutsideTextShowing showing = testing::outsideTextShowing(page.get(), testing::markupName());
    // At least two labels must show it as plain text, one for the name and one for the note.
    // Without this, a page that dropped the text would pass the next check.
    EXPECT_GE(showing.plainLabels, 2);
    EXPECT_TRUE(showing.readAsMarkup.isEmpty()) << showing.readAsMarkup.join(u' ').toStdString();
    EXPECT_EQ(visible<QLabel>("adminWithdrawalStore")[0]->text(), testing::markupName());
}

TEST_F(AdminWithdrawalsPageTest, OnlyAdministratorsGetThePage)
{
    bool built = false;
    // The page is passed as a function that builds it, so a refused user never causes it to be
    // made. The flag records whether that function ran.
    AdminOnlyPage refused([&]() -> QWidget * { built = true; return new AdminStoreWithdrawalsPage(repo); }, auth);
    EXPECT_FALSE(built);
    EXPECT_EQ(refused.content(), nullptr);
    // A load could start a little later, so events run for a moment before the count is taken as
    // zero.
    testing::spinFor(50);
    EXPECT_EQ(count("GET", "admin/store-withdrawals"), 0);
}

TEST_F(AdminWithdrawalsPageTest, ANewInterfaceLanguageReachesTheOpenPage)
{
    open();
    // The approve button exists only with a pending card, and the translation check below looks
    // for it by name.
    ASSERT_FALSE(visible("adminWithdrawalApprove").isEmpty());
    // Each pair names a widget and the key its text should come from. What comes back is the text
    // that did not follow the language, so an empty list is a pass and anything else is printed.
    const QStringList left = testing::textsLeftUntranslated(page.get(), page.get(),
                                                            {{"adminWithdrawalsAppBar", "wallet.admin.title"},
                                                             {"withdrawalFilter_all", "wallet.admin.filter.all"},
                                                             {"adminWithdrawalsEmpty", "wallet.admin.empty"},
                                                             {"adminWithdrawalApprove", "wallet.admin.approve"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

} // namespace
} // namespace zv
