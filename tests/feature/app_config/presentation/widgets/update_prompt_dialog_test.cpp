/*
 * Shows the update prompt on a small host window and checks its texts, its ways out and how it
 * blocks the window beneath. A prompt is started through the same coroutine that a caller awaits:
 * the fixture keeps the running job, finds the sheet among the host's children and sets a flag
 * when the await ends. A forced prompt has to survive each attempt to leave it, while an optional
 * one closes and lets the await finish. The service writes to a box in a temporary folder, where a
 * skipped version can be read back.
 */
#include "core/storage/box_store.h"
#include "feature/app_config/presentation/widgets/update_prompt_dialog.h"
#include "support/wait.h"

#include "../../app_config_fakes_test.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Both versions are the same and there are no notes, so the forced prompt is tested without a
// notes section.
const UpdateCheckResult forcedResult{UpdateDecision::force, QStringLiteral("1.4.0"), QStringLiteral("1.4.0"), {}};
// The notes have blanks at both ends and a line break inside. Trimming must remove the former and
// keep the latter.
const UpdateCheckResult optionalResult{UpdateDecision::optional, QStringLiteral("1.3.0"), QStringLiteral("1.3.1"),
                                       QStringLiteral("  Faster receipts\nKhmer fixes ")};

// Holds what a prompt needs while it is open: the host it covers, the service it reports to and
// the job that waits for it. The counter on the host's button tells whether input got past the
// prompt.
class UpdatePromptDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        prefs = store->openStringBox(QStringLiteral("app_update_prefs"));
        // The version given here is 1.3.0, yet the forced prompt displays 1.4.0: the dialog takes
        // its versions from the result passed to it.
        service = std::make_shared<AppUpdateService>(std::make_shared<testing::FakeAppConfigRepository>(), prefs,
                                                     [] { return QStringLiteral("1.3.0"); });
        host.resize(1000, 700);
        auto *layout = new QVBoxLayout(&host);
        hostButton = new QPushButton(QStringLiteral("Sell"), &host);
        layout->addWidget(hostButton);
        QObject::connect(hostButton, &QPushButton::clicked, [this] { ++hostClicks; });
        host.show();
    }
    // Shows the prompt through show() and hands back the sheet.
    UpdatePromptDialog *prompt(const UpdateCheckResult &result)
    {
        // Bound to the host: a prompt left open when a test ends reports nothing into the next one.
        running = [](QWidget *context, UpdateCheckResult r, std::shared_ptr<AppUpdateService> s, bool *done) -> Job<> {
            // The values come in as parameters because a coroutine keeps those in its own frame.
            // Captures would live in the lambda object, which is gone at the end of the statement
            // while the coroutine is still suspended.
            co_await UpdatePromptDialog::show(context, std::move(r), std::move(s));
            *done = true;
        }(&host, result, service, &completed);
        // Looked up without waiting, so the sheet must exist by the time the coroutine first
        // suspends. An older sheet still among the children could be found instead, so let it go
        // before prompting again.
        auto *sheet = host.findChild<UpdatePromptDialog *>();
        EXPECT_NE(sheet, nullptr);
        if (sheet) {
            EXPECT_TRUE(testing::waitUntil([&] { return sheet->isVisible(); }));
        }
        return sheet;
    }
    static QString text(QWidget *sheet, const char *name)
    {
        auto *label = sheet->findChild<QLabel *>(QString::fromLatin1(name));
        // Keeps a missing label apart from one whose text is empty.
        return label ? label->text() : QStringLiteral("<none>");
    }
    static void pointer(QWidget *w, QEvent::Type type, QPointF pos)
    {
        QMouseEvent event(type, pos, w->mapToGlobal(pos), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    // Esc, a tap above the card and a drag down the card.
    static void tryToDismiss(UpdatePromptDialog *sheet, int way)
    {
        if (way == 0) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else if (way == 1) {
            pointer(sheet, QEvent::MouseButtonPress, QPointF(sheet->width() / 2.0, 10));
            pointer(sheet, QEvent::MouseButtonRelease, QPointF(sheet->width() / 2.0, 10));
        } else {
            // The drag starts 4 pixels below the card's upper edge and goes down 200. The events
            // are sent to the sheet itself, in its coordinates.
            QWidget *card = sheet->findChild<QWidget *>(QStringLiteral("sheetBody"));
            const QPointF top(sheet->width() / 2.0, card->geometry().top() + 4.0);
            pointer(sheet, QEvent::MouseButtonPress, top);
            pointer(sheet, QEvent::MouseMove, top + QPointF(0, 200));
            pointer(sheet, QEvent::MouseButtonRelease, top + QPointF(0, 200));
        }
    }

    // Declared before the store, so the folder is removed only after the store has been destroyed.
    QTemporaryDir dir;
    std::unique_ptr<BoxStore> store;
    std::shared_ptr<StringBox> prefs;
    std::shared_ptr<AppUpdateService> service;
    QWidget host;
    QPushButton *hostButton = nullptr;
    int hostClicks = 0;
    bool completed = false;
    // Declared last and so destroyed first, while the host and the flag that the job points to
    // still exist.
    std::optional<Job<>> running;
};

TEST_F(UpdatePromptDialogTest, AForcedPromptShowsItsTextsAndCannotBeClosed)
{
    QPointer<UpdatePromptDialog> sheet = prompt(forcedResult);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet, "updateTitle"), QStringLiteral("Update Required"));
    EXPECT_EQ(text(sheet, "updateMessage"), QStringLiteral("Please update to keep using the Seller app."));
    EXPECT_EQ(text(sheet, "currentVersion"), QStringLiteral("1.4.0"));
    EXPECT_EQ(text(sheet, "latestVersion"), QStringLiteral("1.4.0"));
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("remindLaterButton")));
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("skipVersionButton")));
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("releaseNotes")));

    // Goes through the three ways described at tryToDismiss().
    for (int way = 0; way < 3; ++way)
        tryToDismiss(sheet, way);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("updateNowButton")), Qt::LeftButton);
    // Leaves time for a close to take effect. Checked straight away, a sheet that was about to go
    // would still look open.
    testing::spinFor(50);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(completed);
}

// A window shorter than the card (a small screen or a large text scale) keeps the prompt inside
// it: the card scrolls, and its buttons can be brought into view.
TEST_F(UpdatePromptDialogTest, APromptTallerThanTheWindowScrollsInsideIt)
{
    host.resize(900, 420);
    UpdateCheckResult result = optionalResult;
    // Six lines of notes make the card taller than the 420 pixels of the window.
    result.releaseNotes = QStringLiteral("Faster receipts\nKhmer fixes\nNew labels\nSafer refunds\nOffline till\nMore");
    QPointer<UpdatePromptDialog> sheet = prompt(result);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->height() == host.height(); }));
    auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("updateScroll"));
    ASSERT_NE(scroll, nullptr);
    QWidget *body = sheet->findChild<QWidget *>(QStringLiteral("sheetBody"));
    EXPECT_GE(body->geometry().top(), 0);
    EXPECT_LE(body->geometry().bottom(), sheet->height());
    for (const char *name : {"updateNowButton", "skipVersionButton"}) {
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(name));
        scroll->ensureWidgetVisible(button);
        const QRect shown(button->mapTo(sheet.data(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(sheet->rect().contains(shown)) << name;
        // Being inside the sheet is not enough, as the scroll area could still cut the button off.
        // It therefore has to fit into the viewport as well.
        EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size())))
            << name;
    }
    // Tall enough again, the whole card shows without scrolling.
    host.resize(1000, 900);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->height() == 900; }));
    // A maximum of 0 means that there is nothing left to scroll.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
}

TEST_F(UpdatePromptDialogTest, TheWindowUnderThePromptTakesNoInputButStillCloses)
{
    QPointer<UpdatePromptDialog> sheet = prompt(forcedResult);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(hostButton, Qt::LeftButton);
    // Space would press the button without a mouse, so the keyboard has to be blocked separately
    // from clicks.
    QTest::keyClick(hostButton, Qt::Key_Space);
    EXPECT_EQ(hostClicks, 0);
    // The prompt is the window's secondary window, so it never keeps the program running.
    ASSERT_TRUE(sheet->windowHandle());
    EXPECT_EQ(sheet->windowHandle()->transientParent(), host.windowHandle());
    // No modal window: the window system's close request reaches the window under it.
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(host.close());
}

TEST_F(UpdatePromptDialogTest, AnOptionalPromptShowsVersionsAndTrimmedNotes)
{
    QPointer<UpdatePromptDialog> sheet = prompt(optionalResult);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet, "updateTitle"), QStringLiteral("Update Available"));
    EXPECT_EQ(text(sheet, "updateMessage"), QStringLiteral("A new version of the Seller app is ready."));
    EXPECT_EQ(text(sheet, "currentVersion"), QStringLiteral("1.3.0"));
    EXPECT_EQ(text(sheet, "latestVersion"), QStringLiteral("1.3.1"));
    EXPECT_EQ(text(sheet, "releaseNotesText"), QStringLiteral("Faster receipts\nKhmer fixes"));
    sheet->finish();
    // The old sheet has to be gone before the next prompt, or the lookup by type could return it
    // in place of the new one.
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet; }));

    UpdateCheckResult blankNotes = optionalResult;
    // Notes made of blanks count as none, so the section is left out and not shown empty.
    blankNotes.releaseNotes = QStringLiteral("   ");
    sheet = prompt(blankNotes);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("releaseNotes")));
    // Without a latest version the label displays a dash.
    blankNotes.latestVersion.reset();
    sheet->finish();
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet; }));
    sheet = prompt(blankNotes);
    EXPECT_EQ(text(sheet, "latestVersion"), QStringLiteral("-"));
}

TEST_F(UpdatePromptDialogTest, EveryWayOutClosesAnOptionalPrompt)
{
    // Ways 0 to 2 are the dismissals by key, tap and drag, 3 is the update button and 4 the
    // reminder button.
    for (int way = 0; way < 5; ++way) {
        // The flag is shared by the passes. Left true by the one before, it would satisfy the wait
        // below too early.
        completed = false;
        QPointer<UpdatePromptDialog> sheet = prompt(optionalResult);
        ASSERT_TRUE(sheet);
        if (way < 3)
            tryToDismiss(sheet, way);
        else
            QTest::mouseClick(sheet->findChild<QPushButton *>(way == 3 ? QStringLiteral("updateNowButton")
                                                                      : QStringLiteral("remindLaterButton")),
                              Qt::LeftButton);
        // Both have to happen: the sheet is deleted and the awaiting coroutine goes on.
        EXPECT_TRUE(testing::waitUntil([&] { return !sheet && completed; }, 3000)) << way << " sheet " << bool(sheet) << " completed " << completed;
    }
    // Leaving in one of these ways is not a wish to skip the version, so nothing may be stored.
    EXPECT_FALSE(prefs->get(AppUpdateService::skippedVersionKey));
    QTest::mouseClick(hostButton, Qt::LeftButton);
    EXPECT_EQ(hostClicks, 1); // the window takes input again
}

TEST_F(UpdatePromptDialogTest, DontShowAgainStoresTheLatestVersionThenCloses)
{
    QPointer<UpdatePromptDialog> sheet = prompt(optionalResult);
    ASSERT_TRUE(sheet);
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("skipVersionButton")), Qt::LeftButton);
    EXPECT_TRUE(testing::waitUntil([&] { return !sheet && completed; }));
    // It is the offered version 1.3.1 that is stored, not the installed 1.3.0. The key is spelled
    // out here, so changing the stored name makes this test fail.
    EXPECT_EQ(prefs->get(QStringLiteral("seller_skipped_version")), QStringLiteral("1.3.1"));
}

TEST_F(UpdatePromptDialogTest, NoDecisionShowsNothing)
{
    bool done = false;
    // A QCoro task starts running at the call and stops at its first real suspension. With no
    // decision to show there is none, so the flag is already set on the next line, without the
    // event loop.
    auto task = [](QWidget *context, std::shared_ptr<AppUpdateService> s, bool *flag) -> QCoro::Task<> {
        co_await UpdatePromptDialog::show(context, UpdateCheckResult{}, std::move(s));
        *flag = true;
    }(&host, service, &done);
    EXPECT_TRUE(done);
    EXPECT_FALSE(host.findChild<UpdatePromptDialog *>());
}

} // namespace
} // namespace zv
