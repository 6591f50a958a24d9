/*
 * Drives the terminals page through its real widgets against a scripted fake service, then checks
 * both what is on screen and which requests went out. Tests script the answers first, because
 * opening the page leads to a list request without further input. Clicks and key presses then
 * cause more requests, and the tests wait for a condition before reading widgets or the request
 * log. The fixture owns the permission state and the page, which holds a raw pointer to that
 * state, so teardown order matters.
 */
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/pos/presentation/pages/pos_terminals_page.h"
#include "pos_page_fixture.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"

#include <QDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::waitUntil;

// Builds list entries numbered from `from`, varied by divisibility so that a few of them cover
// several display cases. With count 3, t1 has code C1 and is active, t2 has a code of blanks and
// is active, and t3 has code C3 and an upper-case INACTIVE status.
QJsonArray terminals(int count, int from = 1)
{
    QJsonArray out;
    for (int i = from; i < from + count; ++i)
        out.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("t%1").arg(i)},
                               {QStringLiteral("name"), QStringLiteral("Counter %1 · បញ្ជរ").arg(i)},
                               {QStringLiteral("code"), i % 2 ? QStringLiteral("C%1").arg(i) : QStringLiteral("  ")},
                               {QStringLiteral("status"), i % 3 ? QStringLiteral("active") : QStringLiteral("INACTIVE")}});
    return out;
}

class PosTerminalsPageTest : public testing::PosPageFixture {
protected:
    void SetUp() override
    {
        PosPageFixture::SetUp();
        // A new cubit for each test starts without the manage permission, so a test that needs it
        // calls allowManage().
        permissions = std::make_shared<PermissionCubit>(nullptr, nullptr);
    }
    void TearDown() override
    {
        // The page goes first because it was given raw access to the cubit and uses the fixture's
        // repository. Deleting is harmless when no page was opened, since the pointer is then
        // null.
        delete page;
        permissions.reset();
        PosPageFixture::TearDown();
    }

    // Publishes a loaded catalog with one role holding terminal.manage. It works before open() as
    // well as after it, when the page has to react to the change.
    void allowManage()
    {
        PermissionEntity manage{QStringLiteral("p1"), QStringLiteral("terminal.manage"), QStringLiteral("pos"),
                                QStringLiteral("terminal"), QStringLiteral("manage"), {}};
        permissions->emit(PermissionLoaded{RolePermissionCatalogEntity{
            {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Manager"), QStringLiteral("manager"), {}, {manage}}}}});
    }
    PosTerminalsPage *open(QSize size = QSize(1366, 768))
    {
        // The page gets no parent, so it is a top-level window and TearDown() has to delete it.
        page = new PosTerminalsPage(repository, permissions.get(), nullptr);
        page->resize(size);
        page->show();
        return page;
    }
    // Returns the recorded list requests, oldest first, so index 0 is the initial load and a
    // growing size shows that the page asked again.
    QList<FakeRequest> lists() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("pos/terminals")); }
    // Counts by probing posTerminalCard0, posTerminalCard1 and so on until a name is not found.
    // Cards must therefore be numbered from 0 without gaps; anything after a gap would not be
    // counted.
    int cardCount() const
    {
        int n = 0;
        while (page->findChild<QWidget *>(QStringLiteral("posTerminalCard") + QString::number(n)))
            ++n;
        return n;
    }
    QTimer *searchTimer() const { return page->findChild<QTimer *>(QStringLiteral("posTerminalsSearchTimer")); }
    // The search delay runs out now instead of after its 350 ms.
    void elapseSearchDelay() const
    {
        QTimer *timer = searchTimer();
        // A fatal assertion here leaves this helper but does not stop the test that called it.
        ASSERT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), PosTerminalsPage::searchDelayMs);
        // Starting again with interval 0 makes the timer fire on the next pass of the event loop.
        // The wait ends once the timer is inactive, so this depends on it not repeating.
        timer->setInterval(0);
        timer->start();
        waitUntil([&] { return !timer->isActive(); });
        // The normal delay is put back so that the next typing is held up again and the interval
        // check above passes on the next call.
        timer->setInterval(PosTerminalsPage::searchDelayMs);
    }

    std::shared_ptr<PermissionCubit> permissions;
    // Becomes null by itself when the page is destroyed.
    QPointer<PosTerminalsPage> page;
};

TEST_F(PosTerminalsPageTest, TypingWaitsForThePauseAndSendsOnlyTheLastTrimmedText)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(terminals(3)));
    open();
    ASSERT_TRUE(waitUntil([&] { return cardCount() == 3; }));
    ASSERT_EQ(lists().size(), 1);
    EXPECT_EQ(lists()[0].queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    // Unset filters must be missing from the query altogether, not sent as empty values.
    EXPECT_FALSE(lists()[0].query.hasQueryItem(QStringLiteral("q")));
    EXPECT_FALSE(lists()[0].query.hasQueryItem(QStringLiteral("status")));

    auto *search = page->findChild<AppSearchTextField *>(QStringLiteral("posTerminalsSearch"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("abc"));
    // Three key presses have gone by and the initial load is still the sole request.
    EXPECT_EQ(lists().size(), 1);
    elapseSearchDelay();
    ASSERT_TRUE(waitUntil([&] { return lists().size() == 2; }));
    EXPECT_EQ(lists()[1].queryValue(QStringLiteral("q")), QStringLiteral("abc"));

    // Clearing waits too, and a text of spaces searches for everything.
    search->clear();
    EXPECT_EQ(lists().size(), 2);
    elapseSearchDelay();
    ASSERT_TRUE(waitUntil([&] { return lists().size() == 3; }));
    EXPECT_FALSE(lists()[2].query.hasQueryItem(QStringLiteral("q")));
    // Blanks still restart the delay and cause a fourth request, but trimming leaves nothing to
    // send as q.
    QTest::keyClicks(search->lineEdit(), QStringLiteral("   "));
    elapseSearchDelay();
    ASSERT_TRUE(waitUntil([&] { return lists().size() == 4; }));
    EXPECT_FALSE(lists()[3].query.hasQueryItem(QStringLiteral("q")));
}

TEST_F(PosTerminalsPageTest, ChipsFilterAtOnceAndCardsShowCodeAndStatus)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(terminals(3)));
    open();
    ASSERT_TRUE(waitUntil([&] { return cardCount() == 3; }));
    // Both lookups are dereferenced unchecked, so call this only once the cards are known to
    // exist.
    auto subtitle = [&](int i) {
        return page->findChild<QWidget *>(QStringLiteral("posTerminalCard") + QString::number(i))
            ->findChild<QLabel *>(QStringLiteral("posTerminalCardSubtitle"))
            ->text();
    };
    EXPECT_EQ(subtitle(0), QStringLiteral("C1 • ") + t("pos_terminals.status.active"));
    // The second terminal's code is blank, so the separator disappears along with it. The third
    // shows that INACTIVE is matched regardless of case.
    EXPECT_EQ(subtitle(1), t("pos_terminals.status.active"));
    EXPECT_EQ(subtitle(2), QStringLiteral("C3 • ") + t("pos_terminals.status.inactive"));
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("posTerminalsChipAll"))->isChecked());
    testing::saveScreenshot(page, QStringLiteral("terminals_1366x768"));

    // Active is listed twice on purpose: clicking the chip that is already selected must reload
    // and stay checked. A null status means the parameter must be absent.
    const struct {
        const char *chip;
        const char *status;
    } chips[] = {{"posTerminalsChipInactive", "inactive"}, {"posTerminalsChipActive", "active"},
                 {"posTerminalsChipActive", "active"}, {"posTerminalsChipAll", nullptr}};
    // Starts at 1 for the initial load and grows by one per click, so the four clicks end at 5
    // requests.
    int expected = 1;
    for (const auto &c : chips) {
        auto *chip = page->findChild<QPushButton *>(QString::fromLatin1(c.chip));
        QTest::mouseClick(chip, Qt::LeftButton);
        ++expected;
        ASSERT_TRUE(waitUntil([&] { return int(lists().size()) == expected; })) << c.chip;
        const FakeRequest request = lists().last();
        EXPECT_EQ(request.queryValue(QStringLiteral("page")), QStringLiteral("1"));
        if (c.status)
            EXPECT_EQ(request.queryValue(QStringLiteral("status")), QString::fromLatin1(c.status));
        else
            EXPECT_FALSE(request.query.hasQueryItem(QStringLiteral("status")));
        EXPECT_TRUE(chip->isChecked());
    }
}

TEST_F(PosTerminalsPageTest, AFullPageWithoutMetaAsksForTheNextAndAFailureThereShowsRetryFromPageOne)
{
    int pageTwoCalls = 0;
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/terminals"), [&](const FakeRequest &r) {
        // The counter moves only for page 2 because of the short circuit. The first such request
        // fails and later ones get an empty page.
        if (r.queryValue(QStringLiteral("page")) == QStringLiteral("2") && ++pageTwoCalls == 1)
            return FakeResponse::failure(409, QStringLiteral("Bad gateway"));
        // Twenty entries equal the requested limit and the answer carries no paging data, so a
        // full page is the page's only hint that more may follow.
        return FakeResponse::ok(r.queryValue(QStringLiteral("page")) == QStringLiteral("1") ? terminals(20) : QJsonArray{});
    });
    open(QSize(480, 800));
    ASSERT_TRUE(waitUntil([&] { return cardCount() == 20; }));
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("posTerminalsLoadingMore")), nullptr);
    testing::saveScreenshot(page, QStringLiteral("terminals_480x800"));

    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("posTerminalsList"));
    // The scroll range is 0 until the cards are laid out. Scrolling to the maximum before that
    // would move nothing and would not ask for page 2.
    ASSERT_TRUE(waitUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("posTerminalsError")) != nullptr; }));
    EXPECT_EQ(lists().last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("posTerminalsErrorText"))->text(), QStringLiteral("Bad gateway"));

    // Taken before the click so that it is also the index of the first request the retry sends.
    // Reading that index instead of the last entry keeps the check right if a page 2 request
    // follows.
    const int before = int(lists().size());
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("posTerminalsRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return int(lists().size()) > before && cardCount() == 20; }));
    EXPECT_EQ(lists()[before].queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("posTerminalsError")), nullptr);
}

TEST_F(PosTerminalsPageTest, AnOlderAnswerArrivingLastIsDropped)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/terminals"), [](const FakeRequest &r) {
        // The "inactive" list answers slowly; "all" was asked after it and must stay shown.
        FakeResponse response = FakeResponse::ok(r.query.hasQueryItem(QStringLiteral("status")) ? terminals(1, 50) : terminals(2));
        if (r.query.hasQueryItem(QStringLiteral("status")))
            response.delayMs = 400;
        return response;
    });
    open();
    ASSERT_TRUE(waitUntil([&] { return cardCount() == 2; }));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("posTerminalsChipInactive")), Qt::LeftButton);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("posTerminalsChipAll")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return lists().size() == 3; }));
    // Nothing visible marks a dropped answer, so the test waits well past the 400 ms delay. Had
    // the late answer been applied, the count would be 1.
    testing::spinFor(700);
    EXPECT_EQ(cardCount(), 2);
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("posTerminalsChipAll"))->isChecked());
}

TEST_F(PosTerminalsPageTest, WithoutTheManagePermissionNoAddButtonShows)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/terminals"), FakeResponse::ok(QJsonArray{}));
    open();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("posTerminalsEmpty")) != nullptr; }));
    // The button exists but is hidden, so visibility is checked rather than presence. The empty
    // state has its own create button under the same rule.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("posTerminalsAdd"))->isVisible());
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("posTerminalsEmptyCreate"))->isVisible());
    // Granting the permission with the page already open must reveal both buttons without
    // reopening it.
    allowManage();
    ASSERT_TRUE(waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("posTerminalsAdd"))->isVisible(); }));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("posTerminalsEmptyCreate"))->isVisible());
}

TEST_F(PosTerminalsPageTest, CreatingValidatesTheNameAndClosesOnlyAfterTheReload)
{
    allowManage();
    // The handler below captures this by reference, so changing it later changes what the reload
    // returns.
    QJsonArray held = terminals(1);
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/terminals"), [&](const FakeRequest &) {
        FakeResponse response = FakeResponse::ok(held);
        // Slowing later list answers leaves a gap between the successful create and the reloaded
        // cards, in which a sheet closing too early would be noticed.
        response.delayMs = lists().size() > 1 ? 300 : 0;
        return response;
    });
    // Answers are used in order: the first submit that reaches the service is refused, the second
    // succeeds.
    service.onSequence(QStringLiteral("POST"), QStringLiteral("pos/terminals"),
                       {FakeResponse::failure(422, QStringLiteral("Code already used")),
                        FakeResponse::ok(QJsonObject{{QStringLiteral("_id"), QStringLiteral("t-new")},
                                                     {QStringLiteral("name"), QStringLiteral("Kiosk · តូប")}})});
    open();
    ASSERT_TRUE(waitUntil([&] { return cardCount() == 1; }));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("posTerminalsAdd")), Qt::LeftButton);
    auto *sheet = qobject_cast<QDialog *>(visibleTopLevel(QStringLiteral("posTerminalCreateSheet")));
    ASSERT_NE(sheet, nullptr);
    auto *name = sheet->findChild<CustomTextField *>(QStringLiteral("posTerminalCreateName"));
    auto *code = sheet->findChild<CustomTextField *>(QStringLiteral("posTerminalCreateCode"));
    auto *warehouse = sheet->findChild<CustomTextField *>(QStringLiteral("posTerminalCreateWarehouse"));
    auto *submit = sheet->findChild<QPushButton *>(QStringLiteral("posTerminalCreateSubmit"));

    name->setText(QStringLiteral("   "));
    QTest::mouseClick(submit, Qt::LeftButton);
    // Gives a wrongly sent request time to appear before the count is checked for 0.
    testing::spinFor(50);
    EXPECT_EQ(name->errorText(), t("common.required"));
    EXPECT_EQ(service.countOf(QStringLiteral("POST"), QStringLiteral("pos/terminals")), 0);

    name->setText(QStringLiteral("  Kiosk · តូប "));
    code->setText(QStringLiteral("  "));
    warehouse->setText(QStringLiteral(" w-1 "));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return showsText(QStringLiteral("Code already used")); }));
    EXPECT_TRUE(sheet->isVisible());
    // A refused create leaves the typed text as it was, outer blanks included, so trimming applies
    // to what is sent and not to the field.
    EXPECT_EQ(name->text(), QStringLiteral("  Kiosk · តូប "));

    // -1 means the sheet has not closed yet. The counts are taken inside the finished signal,
    // since reading them afterwards could not show whether the reload came first.
    int listsWhenClosed = -1;
    int cardsWhenClosed = -1;
    QObject::connect(sheet, &QDialog::finished, [&] {
        listsWhenClosed = int(lists().size());
        cardsWhenClosed = cardCount();
    });
    // Must happen before the second submit, whose reload is expected to return the new terminal.
    held.prepend(QJsonObject{{QStringLiteral("_id"), QStringLiteral("t-new")}, {QStringLiteral("name"), QStringLiteral("Kiosk · តូប")}});
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return listsWhenClosed >= 0; }));
    // Two requests are the initial load and one reload, so the refused attempt caused none. The
    // card count matters as well: closing when the reload was merely sent would give 2 requests
    // but still 1 card.
    EXPECT_EQ(listsWhenClosed, 2);
    EXPECT_EQ(cardsWhenClosed, 2);
    const auto posts = service.requestsTo(QStringLiteral("POST"), QStringLiteral("pos/terminals"));
    ASSERT_EQ(posts.size(), 2);
    // The body holds trimmed values, leaves out the blank code and carries an active status that
    // was not typed in. The extra parentheses keep the macro from splitting the braced list at its
    // commas.
    EXPECT_EQ(posts[1].jsonObject(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("Kiosk · តូប")},
                                                  {QStringLiteral("warehouse_id"), QStringLiteral("w-1")},
                                                  {QStringLiteral("status"), QStringLiteral("active")}}));
}

} // namespace
} // namespace zv
