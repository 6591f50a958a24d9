/*
 * Drives the Bakong accounts card through its real widgets: masked ids, the password dialog, the
 * editor sheet, the delete confirmation and the narrow layout's menu. Every card test calls
 * open(), which puts a card over a live cubit and loads three accounts; clicks then travel from
 * card to cubit to the fake repositories, and the test reads back labels, toasts and the fakes'
 * records. The fakes can hold an answer, which freezes a request half way so that the state in
 * between can be examined. Results arrive through the event loop, so tests wait for a condition
 * and then look widgets up afresh.
 */
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/widgets/bakong_accounts_card.h"
#include "shared/widgets/custom_text_field.h"
#include "../../store_holders_fakes.h"
#include "../../store_page_fixture.h"
#include "support/confirm_answer.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::heldAccount;
using testing::HeldBakongRepository;
using testing::PasswordOnlyAuthRepository;
using testing::visibleTopLevel;

TEST(BakongMaskTest, ShowsAtMostFiveCharactersOfTheId)
{
    // Ids are trimmed first. Those of up to six characters, the empty one included, become six
    // bullets, which also hides their length; longer ones keep the first two and last three
    // characters around four bullets. "  ABCDEFG  " trims to seven characters and gives AB••••EFG,
    // hiding just C and D.
    const std::pair<const char *, const char *> cases[] = {
        {"123456", "••••••"}, {" 123456 ", "••••••"}, {"", "••••••"}, {"ABCDEFGHI", "AB••••GHI"},
        {"  ABCDEFG  ", "AB••••EFG"}, {"dara_sok@aclb", "da••••clb"}};
    for (const auto &[id, masked] : cases)
        EXPECT_EQ(maskBakongAccountId(QString::fromUtf8(id)), QString::fromUtf8(masked)) << id;
}

// GoogleTest builds a new fixture for each test, so a flag set on a fake or a window opened by a
// password does not carry over. SetUp fills the fakes but builds no card; that is left to open(),
// so a test can choose the width.
class BakongCardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        repo->accounts = {heldAccount(QStringLiteral("a1"), QStringLiteral("ABCDEFGHI")),
                          heldAccount(QStringLiteral("a2"), QStringLiteral("acc_two@wing")),
                          heldAccount(QStringLiteral("a3"), QStringLiteral("acc_three@aclb"))};
        repo->accounts[0].fullName = QStringLiteral("Sok Dara · សុខ ដារ៉ា");
        // The expiry is measured from the fixture's own clock, which stands still, so the window
        // cannot run out during a slow test.
        auth->expiresAt = now.addSecs(300);
    }
    // The order matters: dialogs go first, then the cubit is closed, then the window takes the
    // card with it. The card was given a pointer to the cubit, so it has to be gone before the
    // fixture's members are destroyed.
    void TearDown() override
    {
        testing::closeStoreDialogs();
        cubit.close();
        delete window;
    }
    // The width picks the layout: 1366 gives wide rows with their own buttons, 480 gives narrow
    // rows with a menu. After the load, pending events are processed so that the rows are there
    // when the test looks for them. The account checks started by the load are still held at that
    // point.
    void open(int width = 1366)
    {
        window = new QWidget;
        window->resize(width, 700);
        auto *column = new QVBoxLayout(window);
        card = new BakongAccountsCard(&cubit, window);
        column->addWidget(card);
        column->addStretch();
        window->show();
        testing::await(cubit.load());
        QCoreApplication::processEvents();
    }
    // Finds a row by the record id of account i, not by its position on the card, and skips
    // widgets that are hidden or carry no id. It searches on every call and yields null while no
    // row matches, which is why several waits below also ask for row(i). The index must be valid
    // in repo->accounts.
    QWidget *row(int i) const
    {
        QList<QWidget *> rows;
        for (QWidget *w : card->findChildren<QWidget *>(QStringLiteral("bakongRow")))
            if (!w->property("recordId").toString().isEmpty() && w->parent() && w->isVisibleTo(card))
                rows.append(w);
        for (QWidget *w : rows)
            if (w->property("recordId").toString() == repo->accounts.at(i).id)
                return w;
        return nullptr;
    }
    // Null when either the row or the named child is missing, so a test that uses the result
    // directly must first know that the row exists.
    template <class T> T *inRow(int i, const char *name) const
    {
        QWidget *r = row(i);
        return r ? r->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QDialog *passwordDialog() const { return visibleTopLevel<QDialog>("bakongPasswordDialog"); }
    bool waitForDialog() const { return testing::waitUntil([this] { return passwordDialog() != nullptr; }); }
    // Needs an open password dialog. The ASSERT inside ends this helper alone, not the calling
    // test.
    void cancelDialog()
    {
        QTest::mouseClick(passwordDialog()->findChild<QPushButton *>(QStringLiteral("bakongPasswordCancel")), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([this] { return passwordDialog() == nullptr; }));
    }

    std::shared_ptr<HeldBakongRepository> repo = std::make_shared<HeldBakongRepository>();
    std::shared_ptr<PasswordOnlyAuthRepository> auth = std::make_shared<PasswordOnlyAuthRepository>();
    QDateTime now = QDateTime::currentDateTimeUtc();
    // Members are built in declaration order, so the fakes above must stay ahead of the cubit that
    // receives them. The lambda reads the member each time it is called, so the cubit's time is
    // whatever the fixture holds at that moment.
    BakongAccountsCubit cubit{repo, auth, [this] { return now; }};
    QWidget *window = nullptr;
    BakongAccountsCard *card = nullptr;
};

TEST_F(BakongCardTest, RowsAreMaskedUntilThePasswordOpensTheWindow)
{
    open();
    ASSERT_TRUE(card->wideRows());
    EXPECT_EQ(inRow<QLabel>(0, "bakongRowSubtitle")->text(), QStringLiteral("AB••••GHI • USD"));
    EXPECT_EQ(inRow<QLabel>(0, "bakongRowTitle")->toolTip(), QStringLiteral("Sok Dara · សុខ ដារ៉ា"));
    EXPECT_EQ(inRow<QLabel>(1, "bakongRowTitle")->toolTip(), QStringLiteral("a2@bank.example"));
    QTest::mouseClick(inRow<QToolButton>(0, "bakongToggleId"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    auto *field = passwordDialog()->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"));
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    QTest::keyClicks(field, QStringLiteral("Demo1234!"));
    QTest::keyClick(field, Qt::Key_Return);
    // The state can change before the row is back in place, so both are awaited before the
    // subtitle is read.
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.canRevealAccountIds() && row(0); }));
    EXPECT_EQ(inRow<QLabel>(0, "bakongRowSubtitle")->text(), QStringLiteral("ABCDEFGHI • USD"));
    EXPECT_EQ(auth->passwords, QStringList{QStringLiteral("Demo1234!")});
}

// A wrong password is named on the card as in the dialog, and a right one clears it.
TEST_F(BakongCardTest, AWrongPasswordIsNamedOnTheCardAndARightOneClearsIt)
{
    open();
    auth->verified = false;
    QTest::mouseClick(inRow<QToolButton>(0, "bakongToggleId"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    auto *field = passwordDialog()->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"));
    QTest::keyClicks(field, QStringLiteral("wrong-one"));
    QTest::keyClick(field, Qt::Key_Return);
    // This label is looked up once and used again after the second attempt, so the card must keep
    // the same label through both.
    auto *message = card->findChild<QLabel *>(QStringLiteral("bakongMessage"));
    ASSERT_TRUE(testing::waitUntil([&] { return message->isVisible(); }));
    EXPECT_EQ(message->text(), QStringLiteral("Password verification failed"));
    // The test accepts either behaviour after a refusal, a dialog that stays open or one that has
    // closed; what matters is that none is left before the second try.
    if (passwordDialog())
        cancelDialog();

    auth->verified = true;
    ASSERT_TRUE(testing::waitUntil([&] { return !passwordDialog() && inRow<QToolButton>(0, "bakongToggleId"); }));
    QTest::mouseClick(inRow<QToolButton>(0, "bakongToggleId"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    field = passwordDialog()->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"));
    QTest::keyClicks(field, QStringLiteral("Demo1234!"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.canRevealAccountIds(); }));
    EXPECT_FALSE(message->isVisible());
}

TEST_F(BakongCardTest, ARunningPasswordCheckDisablesEveryChange)
{
    open();
    // The timer is handed over without being started, so the password check stays pending until
    // start(0) below lets it time out.
    auth->hold = std::make_shared<QTimer>();
    auth->hold->setSingleShot(true);
    QTest::mouseClick(inRow<QToolButton>(1, "bakongToggleId"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    auto *field = passwordDialog()->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"));
    QTest::keyClicks(field, QStringLiteral("secret1"));
    QTest::mouseClick(passwordDialog()->findChild<QPushButton *>(QStringLiteral("bakongPasswordVerify")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state().status == BakongAccountsStatus::verifying && row(0); }));
    EXPECT_FALSE(card->findChild<QPushButton *>(QStringLiteral("bakongAdd"))->isEnabled());
    // Three rows with four buttons each make twelve that must be disabled. The dialog's Cancel is
    // checked as well, so a running check cannot be abandoned half way.
    for (int i = 0; i < 3; ++i)
        for (const char *name : {"bakongToggleId", "bakongEdit", "bakongDelete", "bakongReverify"})
            EXPECT_FALSE(inRow<QToolButton>(i, name)->isEnabled()) << name << i;
    EXPECT_FALSE(passwordDialog()->findChild<QPushButton *>(QStringLiteral("bakongPasswordCancel"))->isEnabled());
    auth->hold->start(0);
    ASSERT_TRUE(testing::waitUntil([&] { return passwordDialog() == nullptr; }));
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("bakongAdd"))->isEnabled());
}

TEST_F(BakongCardTest, ReverifyWaitsForTheRowsOwnCheck)
{
    open();
    // Nothing was clicked: loading the list starts the check of the first account by itself.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->checked.size() == 1; }));
    EXPECT_FALSE(inRow<QToolButton>(0, "bakongReverify")->isEnabled());
    EXPECT_EQ(inRow<QToolButton>(0, "bakongReverify")->property("badgeText").toString(), QStringLiteral("Verifying…"));
    // Held answers are numbered in the order of the checks: 0 is the first account in the run, 1
    // the second account, and 2 the manual check made below.
    repo->held.at(0)->release();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->checked.size() == 2 && row(0); }));
    EXPECT_TRUE(inRow<QToolButton>(0, "bakongReverify")->isEnabled());
    EXPECT_EQ(inRow<QToolButton>(0, "bakongReverify")->property("badgeText").toString(), QStringLiteral("Verified"));

    // A manual check while the run waits on the second: no row is left "Verifying…".
    QTest::mouseClick(inRow<QToolButton>(0, "bakongReverify"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->checked.size() == 3 && row(1); }));
    for (int i : {1, 2}) {
        EXPECT_EQ(inRow<QToolButton>(i, "bakongReverify")->property("badgeText").toString(), QStringLiteral("Not verified yet"));
        EXPECT_TRUE(inRow<QToolButton>(i, "bakongReverify")->isEnabled());
    }
    // The manual check ends in failure. The test asks merely that the badge moves on to some other
    // text that is not empty, whatever the wording.
    repo->held.at(2)->release(true);
    ASSERT_TRUE(testing::waitUntil([&] {
        return row(0) && inRow<QToolButton>(0, "bakongReverify")->property("badgeText").toString() != QStringLiteral("Verifying…");
    }));
    EXPECT_FALSE(inRow<QToolButton>(0, "bakongReverify")->property("badgeText").toString().isEmpty());
}

TEST_F(BakongCardTest, CancellingThePasswordOnlyComplainsForTheIdToggle)
{
    open();
    testing::ToastRecorder toasts(card);
    QTest::mouseClick(inRow<QToolButton>(0, "bakongEdit"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    cancelDialog();
    // The one confirmation first: Return there is Cancel, and neither asks for the password nor deletes.
    QTest::mouseClick(inRow<QToolButton>(0, "bakongDelete"), Qt::LeftButton);
    QDialog *confirmation = testing::waitForConfirmation();
    ASSERT_TRUE(confirmation);
    EXPECT_EQ(testing::confirmationText(confirmation, "Message"), QStringLiteral("Delete \"Sok Dara · សុខ ដារ៉ា\"?"));
    ASSERT_TRUE(testing::declineConfirmation(confirmation, true));
    // That something does not appear cannot be awaited, so the event loop runs for a while to give
    // an unwanted password dialog its chance to show.
    testing::spinFor(50);
    EXPECT_EQ(passwordDialog(), nullptr);
    QTest::mouseClick(inRow<QToolButton>(0, "bakongDelete"), Qt::LeftButton);
    ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    ASSERT_TRUE(waitForDialog());
    cancelDialog();
    testing::spinFor(50);
    // Cancelling the password for an edit and for a confirmed delete has stayed silent so far; the
    // id toggle below is the one that brings a toast.
    EXPECT_TRUE(toasts.texts().isEmpty());
    EXPECT_EQ(repo->deletes, 0);

    QTest::mouseClick(inRow<QToolButton>(0, "bakongToggleId"), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    cancelDialog();
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts(), QStringList{QStringLiteral("Password verification required")});
    EXPECT_TRUE(auth->passwords.isEmpty());
}

TEST_F(BakongCardTest, ANewDefaultAsksForThePasswordAndAFailedCreateKeepsTheSheet)
{
    open();
    testing::ToastRecorder toasts(card);
    QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("bakongAdd")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([] { return visibleTopLevel<QDialog>("bakongEditorSheet") != nullptr; }));
    QDialog *sheet = visibleTopLevel<QDialog>("bakongEditorSheet");
    testing::ToastRecorder sheetToasts(sheet);
    // Four characters as typed but two once trimmed, which is under the minimum of three. The bad
    // email is reported by the same submit, so the user sees both errors at once.
    sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorAccountId"))->setText(QStringLiteral(" ab "));
    sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorEmail"))->setText(QStringLiteral("no-at"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("bakongEditorSubmit")), Qt::LeftButton);
    EXPECT_EQ(sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorAccountId"))->errorText(), QStringLiteral("Minimum 3 characters"));
    EXPECT_EQ(sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorEmail"))->errorText(), QStringLiteral("Invalid email"));

    sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorAccountId"))->setText(QStringLiteral("new_acc@aclb"));
    sheet->findChild<CustomTextField *>(QStringLiteral("bakongEditorEmail"))->setText(QStringLiteral("new@bank.example"));
    // Being the default is what makes this new account need a password, so the dialog must come up
    // before the repository is asked to create anything.
    sheet->findChild<QCheckBox *>(QStringLiteral("bakongEditorDefault"))->setChecked(true);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("bakongEditorSubmit")), Qt::LeftButton);
    ASSERT_TRUE(waitForDialog());
    EXPECT_EQ(repo->creates, 0);
    repo->failCreate = true;
    auto *field = passwordDialog()->findChild<QLineEdit *>(QStringLiteral("bakongPasswordField"));
    QTest::keyClicks(field, QStringLiteral("Demo1234!"));
    QTest::keyClick(field, Qt::Key_Return);
    // The fake counts the failed attempt too, so creates is already 1 here. The failure is
    // reported on the sheet, while success is later reported on the card, hence the two recorders.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->creates == 1 && !sheetToasts.texts().isEmpty(); }));
    testing::spinFor(30);
    EXPECT_TRUE(visibleTopLevel<QDialog>("bakongEditorSheet"));
    EXPECT_FALSE(toasts.texts().contains(QStringLiteral("Bakong account created")));
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("bakongEditorSubmit"))->isEnabled());

    repo->failCreate = false;
    // The retry uses the fields as they were left, which shows that the failed create lost no
    // input.
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("bakongEditorSubmit")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(QStringLiteral("Bakong account created")); }));
    EXPECT_EQ(auth->passwords.size(), 1); // the window was still open
    EXPECT_FALSE(visibleTopLevel<QDialog>("bakongEditorSheet"));
}

TEST_F(BakongCardTest, NarrowRowsOfferTheSameActionsInAMenu)
{
    open(480);
    ASSERT_FALSE(card->wideRows());
    auto *more = inRow<QToolButton>(0, "bakongMore");
    ASSERT_TRUE(more && more->menu());
    QStringList names;
    for (QAction *action : more->menu()->actions())
        names.append(action->objectName());
    // The order is part of the check, and the line after it relies on "reverify" being first.
    EXPECT_EQ(names, QStringList({QStringLiteral("reverify"), QStringLiteral("toggleId"), QStringLiteral("edit"), QStringLiteral("delete")}));
    EXPECT_FALSE(more->menu()->actions().first()->isEnabled()); // still verifying
    EXPECT_EQ(inRow<QLabel>(0, "bakongBadge")->toolTip(), QStringLiteral("Verifying…"));
}

} // namespace
} // namespace zv
