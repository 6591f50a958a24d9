/*
 * Tests the spin pages, the item sheet and their cubits against a scripted repository that lives
 * in memory. Each scripted call is logged, may be held at a gate, and then either fails or answers
 * from the fields the test has set. A test therefore prepares the repository first, opens a page
 * or sheet, acts through widgets or methods, and compares the call log, the request bodies and
 * what is shown. Shutting the gate freezes a request midway, which is how busy states and answers
 * that come too late are checked.
 */
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/spin/domain/repositories/spin_admin_repository.h"
#include "feature/spin/presentation/cubit/spin_game_editor_cubit.h"
#include "feature/spin/presentation/cubit/spin_games_cubit.h"
#include "feature/spin/presentation/pages/spin_game_editor_page.h"
#include "feature/spin/presentation/pages/spin_games_list_page.h"
#include "feature/spin/presentation/widgets/spin_item_editor_sheet.h"
#include "feature/spin/presentation/widgets/spin_shared.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include "feature/spin/presentation/widgets/spin_items_list.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <vector>

namespace zv {
namespace {

// Holds answers back until the test lets them go.
struct SpinGate {
    // While this is true, a wait does not suspend, so scripted calls run straight through.
    bool open = true;
    // Handles of the calls now held, in order of arrival. The gate only resumes them and does not
    // own them. Tests check for a size of 1 to prove that exactly one request is out.
    std::vector<std::coroutine_handle<>> waiting;
    // Ties one co_await to the gate: it suspends when the gate is shut and leaves its handle in
    // the waiting list.
    struct Awaiter {
        SpinGate &gate;
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{*this}; }
    // Resumes the held calls inside this call, one after the other. The gate opens first, so a
    // follow-up request made by a resumed call is not held again.
    void release()
    {
        open = true;
        // The handles are moved out before the loop, so that a resumed call which reaches a shut
        // gate again cannot change the vector being walked. A moved-from vector has no specified
        // content, hence the clear().
        auto handles = std::move(waiting);
        waiting.clear();
        for (auto handle : handles)
            handle.resume();
    }
};

// Builds a test item whose id follows from its number: 2 gives "i2". What is not set here, such as
// the type and the value, stays as SpinItemData::empty() leaves it.
SpinItemData spinPageItem(int n, const char *label, qint64 weight, const char *colour = "#FFB300")
{
    SpinItemData item = SpinItemData::empty(n);
    item.id = QStringLiteral("i%1").arg(n);
    item.labelEn = QString::fromUtf8(label);
    item.weight = weight;
    item.color = QString::fromLatin1(colour);
    return item;
}

// A repository in memory whose overrides all go through step(). Changes to the held games and
// items come after that step, so a call that is still waiting or is refused changes none of them.
// Request bodies and the asked order are noted before it and can be read while the call is held.
class ScriptedSpinRepository final : public SpinAdminRepository {
public:
    SpinGate gate;
    // One entry for each request in the order asked, as verb and target, such as "get g1" or
    // "activate g1 on".
    QStringList calls;
    // Prefixes of the calls to refuse: "delete" refuses "delete g1" as well as any other delete.
    QStringList failing;
    // Bodies of the create, update, add and edit requests, including those that are refused later.
    QList<json::OrderedObject> bodies;
    QList<SpinGameSummary> games;
    SpinGameDetail game;
    SpinStats stats;
    SpinUploadedImage uploaded;
    // The item ids of the latest reorder request.
    QStringList reordered;

    QCoro::Task<QList<SpinGameSummary>> listGames() override
    {
        co_await step(QStringLiteral("list"));
        // The copy is taken after the gate, so a held call answers with the list as it is when
        // released, not as it was when asked.
        QList<SpinGameSummary> copy = games;
        co_return copy;
    }
    // Adds a summary to the list and answers with a detail of the same id and name, so the next
    // listGames() includes the new wheel. The id is fixed at "new1", whatever the name.
    QCoro::Task<SpinGameDetail> createGame(json::OrderedObject body) override
    {
        bodies.append(body);
        co_await step(QStringLiteral("create"));
        SpinGameSummary summary;
        summary.id = QStringLiteral("new1");
        summary.name = body.value(QStringLiteral("name")).toString();
        games.append(summary);
        SpinGameDetail created;
        created.id = summary.id;
        created.name = summary.name;
        co_return created;
    }
    QCoro::Task<SpinGameDetail> getGame(QString id) override
    {
        co_await step(QStringLiteral("get ") + id);
        SpinGameDetail copy = game;
        co_return copy;
    }
    // Carries over just the name and the cost from the body; other settings sent are found in
    // bodies, not in the answer. The id goes into the log and does not select a game, since one
    // detail is held.
    QCoro::Task<SpinGameDetail> updateGame(QString id, json::OrderedObject body) override
    {
        bodies.append(body);
        co_await step(QStringLiteral("update ") + id);
        SpinGameDetail copy = game;
        copy.name = body.value(QStringLiteral("name")).toString();
        copy.costPerSpin = body.value(QStringLiteral("cost_per_spin")).toInteger();
        game = copy;
        co_return copy;
    }
    QCoro::Task<> deleteGame(QString id) override
    {
        co_await step(QStringLiteral("delete ") + id);
        // An id that is not in the list removes nothing, and the call still succeeds.
        games.erase(std::remove_if(games.begin(), games.end(), [&](const SpinGameSummary &g) { return g.id == id; }), games.end());
    }
    // Switches the held detail but not the summaries, so a later listGames() still gives the old
    // flag.
    QCoro::Task<SpinGameDetail> activateGame(QString id, bool isActive) override
    {
        co_await step(QStringLiteral("activate ") + id + (isActive ? QStringLiteral(" on") : QStringLiteral(" off")));
        game.isActive = isActive;
        SpinGameDetail copy = game;
        co_return copy;
    }
    // Adds the item to the held game, so a re-read shows it.
    QCoro::Task<SpinItemData> addItem(QString gameId, json::OrderedObject body) override
    {
        bodies.append(body);
        co_await step(QStringLiteral("add ") + gameId);
        SpinItemData added = SpinItemData::fromJson(body.toObject());
        // The id comes from the size before the append: with three items the new one is "i13",
        // clear of the "i0" to "i3" that the tests use.
        added.id = QStringLiteral("i%1").arg(game.items.size() + 10);
        game.items.append(added);
        co_return added;
    }
    // Answers with the item parsed from the body and leaves the held game as it was. A re-read
    // after an edit therefore returns the old item.
    QCoro::Task<SpinItemData> updateItem(QString itemId, json::OrderedObject body) override
    {
        bodies.append(body);
        co_await step(QStringLiteral("edit ") + itemId);
        co_return SpinItemData::fromJson(body.toObject());
    }
    QCoro::Task<> deleteItem(QString itemId) override { co_await step(QStringLiteral("remove ") + itemId); }
    // Notes the asked order but answers with the held game unchanged. A test that needs to see the
    // new order must look before the answer arrives.
    QCoro::Task<SpinGameDetail> reorderItems(QString gameId, QStringList itemIds) override
    {
        reordered = itemIds;
        co_await step(QStringLiteral("reorder ") + gameId);
        SpinGameDetail copy = game;
        co_return copy;
    }
    QCoro::Task<SpinStats> getStats(std::optional<QString> gameId) override
    {
        // Without a game id the log reads "stats all", which the list fixture waits for.
        co_await step(QStringLiteral("stats ") + gameId.value_or(QStringLiteral("all")));
        SpinStats copy = stats;
        co_return copy;
    }
    QCoro::Task<SpinUploadedImage> uploadItemImage(QString filePath) override
    {
        co_await step(QStringLiteral("upload ") + filePath);
        SpinUploadedImage copy = uploaded;
        co_return copy;
    }

private:
    // The common path of all calls: log, wait at the gate, then refuse or return. The reference
    // stays valid while the call is held, because each caller awaits within the expression that
    // made the string.
    QCoro::Task<> step(const QString &call)
    {
        calls.append(call);
        co_await gate.wait();
        // Checked after the gate, so a held call is refused or answered by what failing contains
        // at its release.
        for (const QString &name : failing)
            if (call.startsWith(name))
                throw ServerException(ExceptionInfo{QStringLiteral("Spin service refused ") + call});
    }
};

// Hands back the path it was given, without a file dialog.
class SpinScriptedPicker final : public ImagePicker {
public:
    // The path handed back by both ways of picking.
    QString path = QStringLiteral("/tmp/wheel.jpg");
    // The quality that pickImage() was last asked for; 0 means it has not been called.
    int quality = 0;
    void pickFromGallery(QWidget *, Done done) override { done(path); }
    void pickImage(QWidget *, PickSource, int asked, Done done) override
    {
        quality = asked;
        done(path);
    }
};

// A live wheel of three enabled items with weight 1 each, so each has a chance of 1/3. The last
// one wins nothing and has the value 0.
SpinGameDetail spinPageGame()
{
    SpinGameDetail game;
    game.id = QStringLiteral("g1");
    game.name = QStringLiteral("Lucky Wheel");
    game.isActive = true;
    game.costPerSpin = 20;
    game.items = {spinPageItem(0, "10 coins", 1, "#FFD54F"), spinPageItem(1, "50 coins", 1, "#66BB6A"),
                  spinPageItem(2, "Try again", 1, "#ECEFF1")};
    game.items[2].type = QStringLiteral("nothing");
    game.items[2].value = 0;
    return game;
}

// Sets up one scripted repository that the test, the page and its cubit share. A test may change
// it before openList() or openEditor(), which return once the first loads are done, and go on
// changing it while the page is open.
class SpinPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded first, as the checks compare shown texts with t() and with English wording.
        Translator::instance().load();
        repo = std::make_shared<ScriptedSpinRepository>();
        repo->game = spinPageGame();
        SpinGameSummary lucky;
        lucky.id = QStringLiteral("g1");
        lucky.name = QStringLiteral("Lucky Wheel");
        lucky.isActive = true;
        lucky.itemCount = 6;
        lucky.enabledItemCount = 6;
        lucky.totalSpins = 1240;
        // Shown as "46%" on the card, rounded from 45.6.
        lucky.winRate = 0.456;
        lucky.costPerSpin = 20;
        SpinGameSummary khmer = lucky;
        khmer.id = QStringLiteral("g2");
        khmer.name = QStringLiteral("ឆ្នោតសំណាង");
        khmer.themeColor = QStringLiteral("#EC407A");
        SpinGameSummary weekend = lucky;
        weekend.id = QStringLiteral("g3");
        weekend.name = QStringLiteral("Weekend Wheel");
        // One enabled item of three: the tests expect "1/3" and the paused status for this wheel,
        // although it is still active.
        weekend.enabledItemCount = 1;
        weekend.itemCount = 3;
        repo->games = {lucky, khmer, weekend};
        repo->stats = SpinStats{3120, 41600, -5, 104, {{QStringLiteral("coins"), 3}, {QStringLiteral("nothing"), 5}}};
        // With 3 coin results among 8 spins the share shown is 3/8, or 37.5%.
        repo->stats.totalSpins = 8;
    }
    void TearDown() override
    {
        // Closes dialogs that a test left open, so they do not turn up among the next test's
        // top-level widgets. The short spin then lets pending events run while the fixture still
        // exists.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(widget))
                widget->close();
        testing::spinFor(20);
    }
    // Opens the list with its prompts answered by the fixture: the name comes from typedName, the
    // editor is only noted in opened, and a delete is confirmed at once unless askBeforeDelete is
    // set. askBeforeDelete must be set before this call, since the services are handed over here.
    std::unique_ptr<SpinGamesListPage> openList(QSize size = QSize(1366, 768))
    {
        SpinGamesListServices services;
        services.repository = repo;
        // Finishes at once, which the page takes as the editor having closed.
        services.openEditor = [this](QWidget *, QString id) -> Job<> {
            opened.append(id);
            co_return;
        };
        services.promptName = [this](QWidget *) -> Job<std::optional<QString>> {
            std::optional<QString> copy = typedName;
            co_return copy;
        };
        if (!askBeforeDelete)
            services.confirmDelete = [](QWidget *, QString) -> Job<bool> { co_return true; };
        auto page = std::make_unique<SpinGamesListPage>(services);
        page->resize(size);
        page->show();
        // Both requests of the first load must be through. Waiting for the loading flag alone
        // could return before the statistics were asked for.
        EXPECT_TRUE(testing::waitUntil([&] { return !page->cubit().state().loading && repo->calls.contains(QStringLiteral("stats all")); }));
        testing::spinFor(20);
        return page;
    }
    // Opens the editor on "g1" and returns once the statistics have arrived. If the repository
    // refuses the statistics or holds them, the wait runs out and the test is marked as failed.
    std::unique_ptr<SpinGameEditorPage> openEditor(QSize size = QSize(1366, 768))
    {
        SpinItemEditorServices services;
        services.repository = repo;
        services.picker = picker;
        auto page = std::make_unique<SpinGameEditorPage>(repo, QStringLiteral("g1"), services);
        page->resize(size);
        page->show();
        EXPECT_TRUE(testing::waitUntil([&] { return page->cubit().state().stats.has_value(); }));
        testing::spinFor(20);
        return page;
    }
    // Looks a child up by type and object name. An absent child fails the test with its name but
    // does not stop it, and null comes back.
    template <class T> static T *find(QWidget *root, const QString &name)
    {
        T *found = root->findChild<T *>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Gives null when the field's editor is not a single-line one.
    static QLineEdit *lineOf(CustomTextField *field) { return qobject_cast<QLineEdit *>(field->editor()); }
    // Replaces the text by key presses, as a user would, so that the field reacts as it does to
    // typing. The selection makes the first key overwrite the old text; an empty text sends no
    // key, so Backspace has to remove the selection.
    static void retype(CustomTextField *field, const QString &text)
    {
        QLineEdit *line = lineOf(field);
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, text);
        if (text.isEmpty())
            QTest::keyClick(line, Qt::Key_Backspace);
    }

    std::shared_ptr<ScriptedSpinRepository> repo;
    std::shared_ptr<SpinScriptedPicker> picker = std::make_shared<SpinScriptedPicker>();
    // Ids of the games for which the list asked to open the editor.
    QStringList opened;
    // The answer to the name prompt; unset unless a test gives one.
    std::optional<QString> typedName;
    // The list asks through its own confirmation instead of a stand-in answer.
    bool askBeforeDelete = false;
};

// Goes through three window widths, two of them above the 600 pixel limit and one below it, then
// checks the number format and the colour of a zero balance.
TEST_F(SpinPagesTest, TheListShowsStatusesStatisticsAndAScreenshotPerClass)
{
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        // The log is shared by all rounds. Without clearing it, the "stats all" of the previous
        // round would end the wait in openList() too early.
        repo->calls.clear();
        auto page = openList(size);
        const QList<QWidget *> cards = page->findChildren<QWidget *>(QStringLiteral("spinGameCard"));
        ASSERT_EQ(cards.size(), 3);
        QStringList statuses;
        for (QWidget *card : cards)
            statuses.append(find<QLabel>(card, QStringLiteral("spinGameStatus"))->property("statusKey").toString());
        EXPECT_EQ(statuses, (QStringList{QStringLiteral("spin_admin.status_live"), QStringLiteral("spin_admin.status_live"),
                                         QStringLiteral("spin_admin.status_paused")}));
        EXPECT_EQ(find<QLabel>(cards[0], QStringLiteral("spinMetricWinRate"))->text(), QStringLiteral("46%"));
        EXPECT_EQ(find<QLabel>(cards[2], QStringLiteral("spinMetricItems"))->text(), QStringLiteral("1/3"));
        auto *net = find<SpinStatTile>(page.get(), QStringLiteral("spinStatNetCoins"));
        // The statistics of the fixture give one accent and a balance of 0 another, as the last
        // check of this test shows.
        EXPECT_EQ(net->accent().rgba(), 0xFFD64545);
        // The floating button and the normal one replace each other at 600 pixels, so exactly one
        // of them is visible.
        EXPECT_EQ(find<QPushButton>(page.get(), QStringLiteral("spinNewGameFab"))->isVisible(), size.width() < 600);
        EXPECT_EQ(find<QPushButton>(page.get(), QStringLiteral("spinNewGame"))->isVisible(), size.width() >= 600);
        // Cards in one row share their top edge; in a single column the second starts below the
        // end of the first.
        if (size.width() >= 600)
            EXPECT_EQ(cards[1]->geometry().top(), cards[0]->geometry().top()) << "two columns";
        else
            EXPECT_GT(cards[1]->geometry().top(), cards[0]->geometry().bottom()) << "one column";
        testing::saveScreenshot(page.get(), QStringLiteral("spin_list_%1x%2").arg(size.width()).arg(size.height()));
    }
    // Statistics are counts, grouped as every other count.
    repo->stats.totalSpins = 29699;
    // Zero is the boundary: it must not get the accent seen in the rounds above.
    repo->stats.netCoins = 0;
    auto page = openList();
    EXPECT_EQ(find<SpinStatTile>(page.get(), QStringLiteral("spinStatTotalSpins"))->valueLabel()->text(), QStringLiteral("29,699"));
    EXPECT_EQ(find<SpinStatTile>(page.get(), QStringLiteral("spinStatNetCoins"))->accent().rgba(), 0xFF2E9E5B);
}

// Runs the name prompt twice, first with spaces only and then with a name that has spaces around
// it.
TEST_F(SpinPagesTest, ANewGameIsNamedTrimmedAndOpensItsEditor)
{
    auto page = openList();
    typedName = QStringLiteral("   ");
    page->createGame();
    testing::spinFor(50);
    EXPECT_TRUE(repo->bodies.isEmpty()) << "only spaces create nothing";

    typedName = QStringLiteral("  Summer ");
    // Counted beforehand because opening the page has already asked for the list.
    const qsizetype listsBefore = repo->calls.count(QStringLiteral("list"));
    page->createGame();
    ASSERT_TRUE(testing::waitUntil([&] { return !opened.isEmpty(); }));
    ASSERT_EQ(repo->bodies.size(), 1);
    EXPECT_EQ(repo->bodies[0].toJson(), QByteArray(R"({"name":"Summer"})"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("new1")});
    EXPECT_TRUE(testing::waitUntil([&] { return repo->calls.count(QStringLiteral("list")) >= listsBefore + 2; }))
        << "the list reloads after the creation and again once the editor closes";
}

// Answers the confirmation twice, with Return on the default button and then with a click on the
// confirming one.
TEST_F(SpinPagesTest, ADeleteAsksOnceWithCancelAsTheDefaultAndOneConfirmSendsOneDelete)
{
    askBeforeDelete = true;
    auto page = openList();
    // Searches again on each call instead of keeping a pointer, since the dialog may be destroyed
    // between two looks.
    auto confirmation = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"confirmAction" && w->isVisible())
                return w;
        // The cast gives both returns the type QWidget *, which the lambda needs to deduce a
        // single return type.
        return static_cast<QWidget *>(nullptr);
    };
    page->deleteGame(QStringLiteral("g1"));
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() != nullptr; }));
    auto *cancel = confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"));
    EXPECT_TRUE(cancel->isDefault());
    QTest::keyClick(cancel, Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() == nullptr; }));
    // Leaves time for an unwanted delete to reach the log before its absence is checked.
    testing::spinFor(50);
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("delete g1")));

    page->deleteGame(QStringLiteral("g1"));
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() != nullptr; }));
    QTest::mouseClick(confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(QStringLiteral("delete g1")); }));
    // Leaves time for a second delete to show up, so that the count of one means something.
    testing::spinFor(50);
    EXPECT_EQ(repo->calls.count(QStringLiteral("delete g1")), 1);
}

// The same two answers as for a game, but in the editor, where the confirmation is found as a
// child of the page.
TEST_F(SpinPagesTest, AnItemDeleteAsksThroughTheOneConfirmationAndReturnKeepsTheItem)
{
    auto page = openEditor();
    auto confirmation = [&] { return page->findChild<QDialog *>(QStringLiteral("confirmAction")); };
    auto *items = page->findChild<SpinItemsList *>();
    ASSERT_TRUE(items);
    // Emits the list's own signal, so the test depends on the page's handling and not on where the
    // delete button sits.
    Q_EMIT items->deleteRequested(0);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    auto *cancel = confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionCancel"));
    EXPECT_TRUE(cancel->isDefault());
    QTest::keyClick(cancel, Qt::Key_Return);
    // Waits until the dialog is gone as an object, not merely hidden. Otherwise the next
    // findChild() could return the old one.
    ASSERT_TRUE(testing::waitUntil([&] { return !confirmation(); }));
    testing::spinFor(50);
    EXPECT_TRUE(repo->calls.filter(QStringLiteral("remove ")).isEmpty());
    Q_EMIT items->deleteRequested(0);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmation() && confirmation()->isVisible(); }));
    QTest::mouseClick(confirmation()->findChild<QPushButton *>(QStringLiteral("confirmActionConfirm")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !repo->calls.filter(QStringLiteral("remove ")).isEmpty(); }));
    testing::spinFor(50);
    EXPECT_EQ(repo->calls.filter(QStringLiteral("remove ")).size(), 1);
}

// Deletes the one game through its card's menu, then lets the next load fail to see the retry
// view.
TEST_F(SpinPagesTest, DeletingTheLastGameLeavesTheEmptyText)
{
    repo->games = {repo->games.first()};
    auto page = openList();
    testing::ToastRecorder toasts(page.get());
    auto *card = find<QWidget>(page.get(), QStringLiteral("spinGameCard"));
    // Triggers the action directly, so no popup menu has to be opened.
    QAction *remove = card->findChild<QMenu *>(QStringLiteral("spinGameMenuList"))->findChild<QAction *>(QStringLiteral("delete"));
    ASSERT_TRUE(remove);
    remove->trigger();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("spin_admin.game_deleted")); }));
    EXPECT_TRUE(repo->calls.contains(QStringLiteral("delete g1")));
    EXPECT_TRUE(find<QLabel>(page.get(), QStringLiteral("spinNoGames"))->isVisible());
    // Waited for, since the cards may be deleted later than the empty text appears.
    EXPECT_TRUE(testing::waitUntil([&] { return page->findChildren<QWidget *>(QStringLiteral("spinGameCard")).isEmpty(); }));

    // From here a load is refused, and the message shown must be the one thrown by step().
    repo->failing = {QStringLiteral("list")};
    repo->games.clear();
    (void)page->cubit().load();
    auto *retry = find<SpinRetry>(page.get(), QStringLiteral("spinRetry"));
    ASSERT_TRUE(testing::waitUntil([&] { return retry->isVisible(); }));
    EXPECT_EQ(retry->message(), QStringLiteral("Spin service refused list"));
}

// Adds a disabled jackpot to the three items of the fixture and checks the chances and the layout
// at three widths.
TEST_F(SpinPagesTest, TheEditorShowsChancesAndAScreenshotPerClass)
{
    repo->game.items.append(spinPageItem(3, "Jackpot", 1, "#BA68C8"));
    repo->game.items[3].isJackpot = true;
    // A disabled item counts neither for itself nor in the total. The other three stay at 1/3,
    // shown as 33.3%, and this one shows 0.0%.
    repo->game.items[3].isEnabled = false;
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        auto page = openEditor(size);
        const QList<QWidget *> cards = page->itemsList()->cards();
        ASSERT_EQ(cards.size(), 4);
        QStringList chips;
        for (QWidget *card : cards)
            chips.append(find<QLabel>(card, QStringLiteral("spinItemChance"))->text());
        EXPECT_EQ(chips, (QStringList{QStringLiteral("33.3%"), QStringLiteral("33.3%"), QStringLiteral("33.3%"), QStringLiteral("0.0%")}));
        // The 10 is not set by spinPageItem(), so it comes from SpinItemData::empty(). The item
        // that wins nothing shows its type without a value.
        EXPECT_EQ(find<ElidedLabel>(cards[0], QStringLiteral("spinItemSubtitle"))->fullText(), spinTypeName(QStringLiteral("coins")) + QStringLiteral(" · 10"));
        EXPECT_EQ(find<ElidedLabel>(cards[2], QStringLiteral("spinItemSubtitle"))->fullText(), spinTypeName(QStringLiteral("nothing")));
        EXPECT_EQ(find<QLabel>(page.get(), QStringLiteral("spinSliceShare"))->text(), QStringLiteral("3  ·  37.5%"));
        EXPECT_EQ(find<QPushButton>(page.get(), QStringLiteral("spinAddItemFab"))->isVisible(), size.width() < 600);
        auto *general = find<QWidget>(page.get(), QStringLiteral("spinGeneralCard"));
        auto *itemsSection = find<QWidget>(page.get(), QStringLiteral("spinItemsSection"));
        // The editor needs 950 pixels for two columns, so the 800 pixel window has one here while
        // the list has two. Both positions are mapped to the page, because geometry() is relative
        // to each widget's own parent.
        if (size.width() >= 950)
            EXPECT_EQ(itemsSection->mapTo(page.get(), QPoint()).y(), general->mapTo(page.get(), QPoint()).y()) << "two columns";
        else
            EXPECT_GT(itemsSection->mapTo(page.get(), QPoint()).y(), general->mapTo(page.get(), QPoint()).y());
        auto *title = find<QLabel>(page.get(), QStringLiteral("customAppBarTitle"));
        EXPECT_TRUE(testing::waitUntil([&] { return title->text() == QStringLiteral("Lucky Wheel"); }));
        EXPECT_GT(title->width(), 100) << title->geometry().x() << "," << title->geometry().width();
        testing::saveScreenshot(page.get(), QStringLiteral("spin_editor_%1x%2").arg(size.width()).arg(size.height()));
    }
}

// Tries one bad value after another in the same open page and checks after each that no update was
// sent. Each field is put right before the next is tried, since a remaining error would hold the
// save by itself.
TEST_F(SpinPagesTest, SettingsWithABlankNameOrAFractionSendNothing)
{
    auto page = openEditor();
    testing::ToastRecorder toasts(page.get());
    auto *name = find<CustomTextField>(page.get(), QStringLiteral("spinName"));
    retype(name, QStringLiteral("   "));
    page->saveSettings();
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("spin_admin.name_required")); }));
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("update g1")));

    retype(name, QStringLiteral("Lucky Wheel"));
    auto *cost = find<CustomTextField>(page.get(), QStringLiteral("spinCostPerSpin"));
    cost->setText(QStringLiteral("1.5"));
    EXPECT_EQ(cost->errorText(), t("spin_admin.whole_number"));
    // The field shows the error while the state keeps the last good number, the 20 of the fixture.
    EXPECT_EQ(page->cubit().state().game->costPerSpin, 20) << "a fraction is never stored";
    QTest::mouseClick(find<QPushButton>(page.get(), QStringLiteral("spinSaveSettings")), Qt::LeftButton);
    testing::spinFor(50);
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("update g1")));

    // A cost below 0 or free spins past any day's count are refused, and never stored.
    retype(cost, QStringLiteral("-5"));
    EXPECT_EQ(cost->errorText(), QStringLiteral("Enter 0 or more"));
    EXPECT_EQ(page->cubit().state().game->costPerSpin, 20);
    auto *free = find<CustomTextField>(page.get(), QStringLiteral("spinFreePerDay"));
    const QString freeBefore = free->text();
    // Eleven digits are also more than a 32-bit integer can hold.
    retype(free, QStringLiteral("99999999999"));
    EXPECT_FALSE(free->errorText().isEmpty());
    QTest::mouseClick(find<QPushButton>(page.get(), QStringLiteral("spinSaveSettings")), Qt::LeftButton);
    testing::spinFor(50);
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("update g1")));
    // Restores the field, so the cost is the only setting that differs when the save finally goes
    // through.
    retype(free, freeBefore);

    retype(cost, QStringLiteral("3"));
    EXPECT_TRUE(cost->errorText().isEmpty());
    // Return in the field saves as the button does.
    QTest::keyClick(lineOf(cost), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("spin_admin.saved")); }));
    // A single body in total confirms that none of the earlier attempts sent anything.
    ASSERT_EQ(repo->bodies.size(), 1);
    EXPECT_EQ(repo->bodies[0].value(QStringLiteral("cost_per_spin")).toInteger(), 3);
}

// Drags the first item below the last with real mouse events and looks at the page while the
// request is still held.
TEST_F(SpinPagesTest, DraggingAHandleReordersAndRepaintsTheChips)
{
    // The weights are now 2, 1 and 1, so the first item has 2/4, or 50.0%. That chip can be
    // recognised after the move.
    repo->game.items[0].weight = 2;
    auto page = openEditor();
    QList<QWidget *> cards = page->itemsList()->cards();
    QWidget *handle = find<QWidget>(cards[0], QStringLiteral("spinItemHandle"));
    // Mouse events are sent to the handle, so the target is converted to its coordinates. It lies
    // 4 pixels below the last card, which stands for the end of the list.
    const QPoint below = handle->mapFrom(page->itemsList(), QPoint(20, cards[2]->geometry().bottom() + 4));
    // Holding the answer shows that the new order is displayed before the service has replied.
    repo->gate.open = false;
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(handle, below);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, below);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(QStringLiteral("reorder g1")); }));
    EXPECT_EQ(repo->reordered, (QStringList{QStringLiteral("i1"), QStringLiteral("i2"), QStringLiteral("i0")}));
    EXPECT_TRUE(page->cubit().state().busyItems);
    // Fetched again, as the earlier list holds the cards in the old order.
    cards = page->itemsList()->cards();
    EXPECT_EQ(find<QLabel>(cards[2], QStringLiteral("spinItemChance"))->text(), QStringLiteral("50.0%")) << "shown before the answer";
    EXPECT_EQ(find<ElidedLabel>(cards[2], QStringLiteral("spinItemTitle"))->fullText(), QStringLiteral("10 coins"));
    repo->gate.release();
    EXPECT_TRUE(testing::waitUntil([&] { return !page->cubit().state().busyItems; }));
}

// Refuses the reorder twice, first together with the re-read that follows it and then alone. Index
// 3 is one past the last of the three items.
TEST_F(SpinPagesTest, AFailedReorderWhoseReReadFailsClearsTheBusyFlagAndSaysSo)
{
    auto page = openEditor();
    testing::ToastRecorder toasts(page.get());
    repo->failing = {QStringLiteral("reorder"), QStringLiteral("get")};
    const std::optional<QString> message = testing::await(page->cubit().reorder(0, 3));
    // The message is that of the failed re-read, not that of the refused reorder.
    EXPECT_EQ(message, QStringLiteral("Spin service refused get g1"));
    EXPECT_FALSE(page->cubit().state().busyItems);
    EXPECT_TRUE(page->findChild<QCheckBox *>(QStringLiteral("spinLiveSwitch"))->isEnabled());

    repo->failing = {QStringLiteral("reorder")};
    const qsizetype readsBefore = repo->calls.count(QStringLiteral("get g1"));
    EXPECT_EQ(testing::await(page->cubit().reorder(0, 3)), std::nullopt) << "a refused order alone is read again silently";
    // One more read than before: the refused order was replaced by what the service holds.
    EXPECT_EQ(repo->calls.count(QStringLiteral("get g1")), readsBefore + 1);
    EXPECT_FALSE(page->cubit().state().busyItems);
    EXPECT_EQ(page->cubit().state().game->items[0].labelEn, QStringLiteral("10 coins")) << "the service's order is back";
}

// A wheel with nothing to win (no enabled item with a weight) cannot go live; one with a prize can.
TEST_F(SpinPagesTest, AWheelWithNothingToWinCannotGoLive)
{
    repo->game.isActive = false;
    // The weights stay at 1, so being disabled is what leaves nothing to win.
    for (auto &item : repo->game.items)
        item.isEnabled = false;
    auto page = openEditor();
    testing::ToastRecorder toasts(page.get());
    auto *live = page->findChild<QCheckBox *>(QStringLiteral("spinLiveSwitch"));
    ASSERT_TRUE(live);
    live->click();
    ASSERT_TRUE(testing::waitUntil([&] { return !toasts.texts().isEmpty(); }));
    EXPECT_EQ(toasts.texts().value(0), QStringLiteral("Add at least one enabled item with a weight before going live"));
    testing::spinFor(30);
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("activate g1 on")));
    // A click flips a check box by itself, so the page has to set it back after the refusal.
    EXPECT_FALSE(live->isChecked());

    repo->game.items[0].isEnabled = true;
    page = openEditor();
    // The earlier pointer belonged to the page that was just replaced, so the switch is looked up
    // in the new one.
    live = page->findChild<QCheckBox *>(QStringLiteral("spinLiveSwitch"));
    live->click();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(QStringLiteral("activate g1 on")); }));
}

// Adds a fifth item through the cubit, then sends one without an English label.
TEST_F(SpinPagesTest, ANewItemIsSentWithTheNextOrderAndTheGame)
{
    repo->game.items.append(spinPageItem(3, "Fourth", 1));
    auto page = openEditor();
    SpinItemData item = SpinItemData::empty(0);
    item.labelEn = QStringLiteral("Fifth");
    EXPECT_EQ(testing::await(page->cubit().upsertItem(item)), std::nullopt);
    ASSERT_TRUE(repo->calls.contains(QStringLiteral("add g1")));
    // Orders count from 0, so after four items the next one is 4, although the item was made with
    // 0.
    EXPECT_EQ(repo->bodies.last().value(QStringLiteral("order")).toInteger(), 4);
    EXPECT_EQ(repo->game.items.size(), 5);
    EXPECT_EQ(page->itemsList()->cards().size(), 5) << "the game is read again";
    item.labelEn.clear();
    const qsizetype sent = repo->bodies.size();
    // The cubit answers with a translation key, not a finished text, and sends no request.
    EXPECT_EQ(testing::await(page->cubit().upsertItem(item)), QStringLiteral("spin_admin.label_en_required"));
    EXPECT_EQ(repo->bodies.size(), sent);
}

// Saving an item makes the editor read the game again, and that answer still has the old name and
// cost. The settings being typed must survive it until they are saved.
TEST_F(SpinPagesTest, EditingAnItemKeepsTheSettingsTypedAndNotSaved)
{
    auto page = openEditor();
    auto *name = find<CustomTextField>(page.get(), QStringLiteral("spinName"));
    auto *cost = find<CustomTextField>(page.get(), QStringLiteral("spinCostPerSpin"));
    retype(name, QStringLiteral("Rainy Season Wheel"));
    retype(cost, QStringLiteral("35"));
    SpinItemData item = page->cubit().state().game->items[1];
    item.labelEn = QStringLiteral("Twenty coins");
    EXPECT_EQ(testing::await(page->cubit().upsertItem(item)), std::nullopt);
    ASSERT_TRUE(repo->calls.contains(QStringLiteral("get g1")));
    EXPECT_EQ(name->text(), QStringLiteral("Rainy Season Wheel"));
    EXPECT_EQ(cost->text(), QStringLiteral("35"));
    QTest::mouseClick(find<QPushButton>(page.get(), QStringLiteral("spinSaveSettings")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(QStringLiteral("update g1")); }));
    // The save sends the typed values, not those the re-read brought.
    EXPECT_EQ(repo->bodies.last().value(QStringLiteral("name")).toString(), QStringLiteral("Rainy Season Wheel"));
    EXPECT_EQ(repo->bodies.last().value(QStringLiteral("cost_per_spin")).toInteger(), 35);

    // With nothing typed since, a re-read shows what the service holds.
    ASSERT_TRUE(testing::waitUntil([&] { return !page->cubit().state().savingGeneral; }));
    // Changes the held game behind the page's back. The next item save re-reads it, and the name
    // field follows because it has no unsaved text left.
    repo->game.name = QStringLiteral("Renamed elsewhere");
    EXPECT_EQ(testing::await(page->cubit().upsertItem(item)), std::nullopt);
    EXPECT_EQ(name->text(), QStringLiteral("Renamed elsewhere"));
}

// A holder that ends (closed by its page, or gone with it) while a request is out takes no
// answer, good or bad: no state, no further request, and whoever awaits it is let go.
TEST_F(SpinPagesTest, AnAnswerAfterTheHolderEndedIsDropped)
{
    using Repository = std::shared_ptr<ScriptedSpinRepository>;
    // What a case hands back with its request still held: the holder to end, and a way to ask
    // whether its awaited job was let go.
    struct Started {
        std::unique_ptr<StateHolder> holder;
        std::function<bool()> abandoned; // none when the holder's own first load is what waits
    };
    // Keeps the job alive beyond the case and returns a question about it. The shared pointer is
    // there because std::function needs a copyable target, whatever the job itself allows.
    const auto watch = [](auto job) {
        auto held = std::make_shared<decltype(job)>(std::move(job));
        return [held] { return held->isAbandoned(); };
    };
    // A holder that has loaded, with the gate shut for what comes next.
    const auto loadedList = [](const Repository &repo) {
        // The gate is still open here, at first by default and later through the release() of the
        // round before, so the first load runs through. Shutting it afterwards leaves just the
        // request under test waiting.
        auto cubit = std::make_unique<SpinGamesCubit>(repo);
        repo->gate.open = false;
        return cubit;
    };
    const auto loadedEditor = [](const Repository &repo) {
        auto cubit = std::make_unique<SpinGameEditorCubit>(repo, QStringLiteral("g1"));
        repo->gate.open = false;
        return cubit;
    };
    // One request to interrupt. The text in held is both the prefix to refuse and the one the last
    // logged call must start with.
    struct Case {
        const char *what;
        const char *held;
        std::function<Started(const Repository &)> start;
    };
    const Case cases[] = {
        {"games, load", "list",
         [](const Repository &repo) {
             // Shut before the holder is made, so that its own first load is the held request. No
             // job is returned to the test, hence the empty function.
             repo->gate.open = false;
             return Started{std::make_unique<SpinGamesCubit>(repo), {}};
         }},
        {"games, create", "create",
         [&](const Repository &repo) {
             auto cubit = loadedList(repo);
             // The job starts while the local pointer still owns the cubit. Moving that pointer
             // into Started does not move the cubit, so the running job still refers to the right
             // object.
             auto job = cubit->createGame(QStringLiteral("Summer"));
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"games, delete", "delete",
         [&](const Repository &repo) {
             auto cubit = loadedList(repo);
             auto job = cubit->deleteGame(QStringLiteral("g1"));
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"games, switch", "activate",
         [&](const Repository &repo) {
             auto cubit = loadedList(repo);
             auto job = cubit->toggleActive(repo->games.first());
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"editor, load", "get",
         [](const Repository &repo) {
             repo->gate.open = false;
             return Started{std::make_unique<SpinGameEditorCubit>(repo, QStringLiteral("g1")), {}};
         }},
        {"editor, save", "update",
         [&](const Repository &repo) {
             auto cubit = loadedEditor(repo);
             auto job = cubit->saveGeneral();
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"editor, switch", "activate",
         [&](const Repository &repo) {
             auto cubit = loadedEditor(repo);
             auto job = cubit->toggleActive();
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"editor, item", "edit",
         [&](const Repository &repo) {
             auto cubit = loadedEditor(repo);
             // An item that already has an id is sent as an edit, not as an addition.
             auto job = cubit->upsertItem(repo->game.items.first());
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"editor, delete item", "remove",
         [&](const Repository &repo) {
             auto cubit = loadedEditor(repo);
             auto job = cubit->deleteItem(QStringLiteral("i0"));
             return Started{std::move(cubit), watch(std::move(job))};
         }},
        {"editor, reorder", "reorder",
         [&](const Repository &repo) {
             auto cubit = loadedEditor(repo);
             auto job = cubit->reorder(0, 3);
             return Started{std::move(cubit), watch(std::move(job))};
         }},
    };
    // Kept to restore the repository before each round, since a released call that succeeds does
    // change it.
    const QList<SpinGameSummary> games = repo->games;
    const SpinGameDetail game = repo->game;
    for (const Case &c : cases) {
        // Ten requests, each failing or answering, with the holder closed or destroyed, make 40
        // rounds.
        for (const bool fails : {false, true}) {
            for (const bool destroy : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (fails ? ", failing" : ", answering") + (destroy ? ", destroyed" : ", closed"));
                repo->games = games;
                repo->game = game;
                repo->calls.clear();
                repo->failing = fails ? QStringList{QString::fromLatin1(c.held)} : QStringList();
                Started started = c.start(repo);
                ASSERT_FALSE(repo->calls.isEmpty());
                ASSERT_TRUE(repo->calls.last().startsWith(QLatin1String(c.held))) << repo->calls.join(u',').toStdString();
                // Exactly one held call proves that the first load left nothing waiting and that
                // release() below resumes the request under test.
                ASSERT_EQ(repo->gate.waiting.size(), 1u);
                // Attached after the request began, so a busy state set at its start is not
                // counted, but before the holder ends, so anything later is.
                QSignalSpy changes(started.holder.get(), &StateHolder::stateChanged);
                if (destroy)
                    started.holder.reset();
                else
                    started.holder->close();
                // release() resumes the held call before it returns, so the log can be compared
                // right after it.
                const QStringList asked = repo->calls;
                repo->gate.release();
                EXPECT_EQ(repo->calls, asked) << "nothing is asked after the answer";
                EXPECT_EQ(changes.count(), 0);
                if (started.abandoned)
                    EXPECT_TRUE(started.abandoned());
            }
        }
    }
}

// A page that goes while its request is out shows nothing of the answer, good or bad.
TEST_F(SpinPagesTest, AnAnswerAfterThePageWentShowsNothing)
{
    // One page action that sends a request; held is used as in the test above.
    struct Case {
        const char *what;
        const char *held;
        std::function<QWidget *()> act; // opens the page and sends the request
    };
    const Case cases[] = {
        {"list, delete", "delete",
         [this]() -> QWidget * {
             auto page = openList();
             // The page has finished loading by now, so the action's request is the one that
             // waits.
             repo->gate.open = false;
             page->deleteGame(QStringLiteral("g1"));
             // Ownership passes to the test, which gives the page a parent and deletes it itself.
             return page.release();
         }},
        {"list, switch", "activate",
         [this]() -> QWidget * {
             auto page = openList();
             repo->gate.open = false;
             page->toggleGame(QStringLiteral("g1"));
             return page.release();
         }},
        {"editor, save", "update",
         [this]() -> QWidget * {
             auto page = openEditor();
             repo->gate.open = false;
             page->saveSettings();
             return page.release();
         }},
    };
    const QList<SpinGameSummary> games = repo->games;
    const SpinGameDetail game = repo->game;
    for (const Case &c : cases) {
        for (const bool fails : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fails ? ", failing" : ", answering"));
            repo->games = games;
            repo->game = game;
            repo->failing = fails ? QStringList{QString::fromLatin1(c.held)} : QStringList();
            // The host outlives the page, and the recorder watches the host, so it is still there
            // when the answer arrives.
            QWidget host;
            host.resize(1366, 768);
            host.show();
            testing::ToastRecorder toasts(&host);
            QWidget *page = c.act();
            page->setParent(&host);
            ASSERT_EQ(repo->gate.waiting.size(), 1u);
            ASSERT_TRUE(repo->calls.last().startsWith(QLatin1String(c.held)));
            // The page has to go before the gate opens; the other way round the answer would reach
            // a living page.
            delete page;
            repo->gate.release();
            // Gives a queued toast the chance to appear before the check that there is none.
            testing::spinFor(20);
            EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
        }
    }
}

// Adds the item sheet to the pages' fixture. sheetFor() shows it as a bare widget for tests of its
// fields, while the tests of the dialog around it call SpinItemEditorSheet::show() themselves.
class SpinSheetTest : public SpinPagesTest {
protected:
    std::unique_ptr<SpinItemEditorSheet> sheetFor(const SpinItemData &item, bool phone = false)
    {
        SpinItemEditorServices services;
        services.repository = repo;
        services.picker = picker;
        // Stands for the category dialog: notes the selection it was opened with and answers with
        // categoriesChosen.
        services.pickCategories = [this](QWidget *, QList<CategoryModel> start) -> QCoro::Task<std::optional<QList<CategoryModel>>> {
            pickerOpenedWith = start;
            std::optional<QList<CategoryModel>> copy = categoriesChosen;
            co_return copy;
        };
        auto sheet = std::make_unique<SpinItemEditorSheet>(false, item, !phone, phone, services);
        sheet->resize(600, 1400);
        // Qualified because the sheet has a static show() of its own, which hides the one from
        // QWidget.
        sheet->QWidget::show();
        return sheet;
    }
    // What the sheet passed as the current selection, names included.
    QList<CategoryModel> pickerOpenedWith;
    std::optional<QList<CategoryModel>> categoriesChosen;
};

// A discount may be stored without coupon settings. The sheet then fills its fields with defaults,
// and this test follows them through edits of the amount, the minimum, the expiry and the prefix.
TEST_F(SpinSheetTest, AStoredDiscountWithoutSettingsStartsAtTenPercent)
{
    SpinItemData stored = spinPageItem(1, "Discount", 10);
    stored.type = QStringLiteral("discount");
    stored.value = 3;
    auto sheet = sheetFor(stored);
    EXPECT_TRUE(find<QWidget>(sheet.get(), QStringLiteral("spinCouponSection"))->isVisible());
    EXPECT_EQ(find<CustomTextField>(sheet.get(), QStringLiteral("spinDiscountValue"))->text(), QStringLiteral("10"));
    EXPECT_EQ(find<QLineEdit>(sheet.get(), QStringLiteral("spinExpiryDays"))->text(), QStringLiteral("7"));
    // The field shows 10, but the item keeps its stored 3: opening the sheet does not change the
    // value, typing does.
    EXPECT_EQ(sheet->item().value, 3);
    EXPECT_TRUE(find<QPushButton>(sheet.get(), QStringLiteral("spinDiscountPercent"))->isChecked());

    QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinDiscountFixed")), Qt::LeftButton);
    retype(find<CustomTextField>(sheet.get(), QStringLiteral("spinDiscountValue")), QStringLiteral("5"));
    EXPECT_EQ(sheet->preview()->look().amount, QStringLiteral("$5"));
    // The typed amount goes into the item's value as well as into the preview.
    EXPECT_EQ(sheet->item().value, 5);
    // The maximum discount is hidden for a fixed amount.
    EXPECT_FALSE(find<QWidget>(sheet.get(), QStringLiteral("spinMaxDiscount"))->isVisible());
    EXPECT_EQ(sheet->preview()->look().minimum, t("spin_admin.preview_no_min"));
    retype(find<CustomTextField>(sheet.get(), QStringLiteral("spinMinOrder")), QStringLiteral("1250"));
    EXPECT_EQ(sheet->preview()->look().minimum, QStringLiteral("Min. spend $1,250.00"))
        << "the amount is written in place of its placeholder, grouped, once with its dollar sign";

    auto *days = find<QLineEdit>(sheet.get(), QStringLiteral("spinExpiryDays"));
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("14"));
    EXPECT_EQ(sheet->item().couponConfig->expiryDays, 14);
    // Letters typed over a 14 leave the stored number at 14.
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("ab"));
    EXPECT_EQ(sheet->item().couponConfig->expiryDays, 14) << "letters keep the last number";
    QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinExpiryChip30")), Qt::LeftButton);
    EXPECT_EQ(days->text(), QStringLiteral("30"));

    // Spaces around the prefix are cut and the letters raised, so " vip " becomes "VIP".
    retype(find<CustomTextField>(sheet.get(), QStringLiteral("spinCodePrefix")), QStringLiteral(" vip "));
    EXPECT_EQ(sheet->item().couponConfig->codePrefix, QStringLiteral("VIP"));
    EXPECT_FALSE(stored.couponConfig) << "the caller's item is never changed";
}

TEST_F(SpinSheetTest, ACouponNumberThatCannotBeMeantStaysTypedAndHoldsTheSave)
{
    // The field to type in, the text, and the message expected under it. The first row relies on a
    // discount starting as a percentage, where 150 is over 100; the last has three decimals.
    const struct {
        const char *field;
        const char *typed;
        const char *message;
    } cases[] = {
        {"spinDiscountValue", "150", "Enter 100 or less"},
        {"spinDiscountValue", "abc", "Enter a number, digits only"},
        {"spinMinOrder", "-5", "Enter 0 or more"},
        {"spinMinOrder", "99999999999", "Enter 10000000 or less"},
        {"spinMaxDiscount", "2.755", "Enter at most 2 decimals"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        SpinItemData stored = spinPageItem(1, "Discount", 10);
        stored.type = QStringLiteral("discount");
        // A new sheet for each row, so that an error left by one row cannot hold the save of the
        // next.
        auto sheet = sheetFor(stored);
        int saved = 0;
        // Adds 1 for a done(true) and 0 for a done(false), so saved counts finished saves.
        QObject::connect(sheet.get(), &SpinItemEditorSheet::done, sheet.get(), [&saved](bool yes) { saved += yes; });
        auto *field = find<CustomTextField>(sheet.get(), QString::fromLatin1(c.field));
        retype(field, QString::fromLatin1(c.typed));
        QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinItemSave")), Qt::LeftButton);
        // The text must stay as typed, not be corrected or cleared, so the user can see what the
        // message is about.
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(field->errorText(), QString::fromLatin1(c.message));
        EXPECT_EQ(saved, 0);
    }
    // Days to expire: a sign, letters or past ten years are refused under the field too.
    for (const char *days : {"-3", "ab", "99999"}) {
        SpinItemData stored = spinPageItem(1, "Discount", 10);
        stored.type = QStringLiteral("discount");
        auto sheet = sheetFor(stored);
        int saved = 0;
        QObject::connect(sheet.get(), &SpinItemEditorSheet::done, sheet.get(), [&saved](bool yes) { saved += yes; });
        auto *field = find<QLineEdit>(sheet.get(), QStringLiteral("spinExpiryDays"));
        // This field is a plain QLineEdit, so retype(), which takes a CustomTextField, cannot be
        // used.
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(days));
        QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinItemSave")), Qt::LeftButton);
        EXPECT_TRUE(find<QLabel>(sheet.get(), QStringLiteral("spinExpiryDaysMessage"))->isVisible()) << days;
        EXPECT_EQ(saved, 0) << days;
    }
}

// Takes one item from coins to free shipping, to a coupon and back, and follows its value on the
// way.
TEST_F(SpinSheetTest, SwitchingTypesCarriesTheValueThroughTheFields)
{
    SpinItemData coins = spinPageItem(1, "Coins", 10);
    coins.value = 50;
    auto sheet = sheetFor(coins);
    auto *type = find<QComboBox>(sheet.get(), QStringLiteral("spinItemType"));
    const auto choose = [&](const char *name) {
        const int index = type->findData(QString::fromLatin1(name));
        type->setCurrentIndex(index);
        // QComboBox sends activated() for a choice made by the user, not for setCurrentIndex(), so
        // the test emits it by hand.
        Q_EMIT type->activated(index);
    };
    choose("free_shipping");
    // Free shipping has no amount, so the 50 coins become 0. The coupon chosen next starts from
    // that 0.
    EXPECT_EQ(sheet->item().value, 0);
    EXPECT_FALSE(find<CustomTextField>(sheet.get(), QStringLiteral("spinDiscountValue"))->isVisible());
    EXPECT_TRUE(find<QWidget>(sheet.get(), QStringLiteral("spinFreeShippingNote"))->isVisible());
    choose("coupon");
    EXPECT_TRUE(sheet->item().couponConfig->isPercent());
    EXPECT_EQ(find<CustomTextField>(sheet.get(), QStringLiteral("spinDiscountValue"))->text(), QStringLiteral("0"));
    retype(find<CustomTextField>(sheet.get(), QStringLiteral("spinDiscountValue")), QStringLiteral("2.5"));
    EXPECT_EQ(sheet->preview()->look().amount, QStringLiteral("2.5%"));
    choose("coins");
    EXPECT_TRUE(find<CustomTextField>(sheet.get(), QStringLiteral("spinItemValue"))->isVisible());
    // The coupon's 2.5 comes back as the coin value, and the coupon settings stay on the item.
    EXPECT_EQ(find<CustomTextField>(sheet.get(), QStringLiteral("spinItemValue"))->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(sheet->item().couponConfig);
}

TEST_F(SpinSheetTest, CategoriesOpenWithTheirNamesAndComeBackInOrder)
{
    SpinItemData coupon = spinPageItem(1, "Coupon", 10);
    coupon.type = QStringLiteral("coupon");
    coupon.couponConfig = SpinCouponConfig(QStringLiteral("percent"), 10, 7);
    // Two ids but a single name. Names belong to ids by position, so "b" has none and is passed to
    // the picker with its id as its name.
    coupon.couponConfig->categoryIds = {QStringLiteral("a"), QStringLiteral("b")};
    coupon.couponConfig->categoryNames = {QStringLiteral("A")};
    auto sheet = sheetFor(coupon);
    CategoryModel drinks;
    drinks.id = QStringLiteral("c");
    drinks.name = QStringLiteral("ភេសជ្ជៈ");
    categoriesChosen = QList<CategoryModel>{drinks};
    QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinCategoriesButton")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->item().couponConfig->categoryIds == QStringList{QStringLiteral("c")}; }));
    ASSERT_EQ(pickerOpenedWith.size(), 2);
    EXPECT_EQ(pickerOpenedWith[0].id + pickerOpenedWith[0].name, QStringLiteral("aA"));
    // Id and name joined: the second "b" is the fallback.
    EXPECT_EQ(pickerOpenedWith[1].id + pickerOpenedWith[1].name, QStringLiteral("bb"));
    EXPECT_EQ(sheet->item().couponConfig->categoryNames, QStringList{QStringLiteral("ភេសជ្ជៈ")});
    auto *chip = find<QPushButton>(sheet.get(), QStringLiteral("spinCategoryChip"));
    EXPECT_EQ(chip->text(), QStringLiteral("ភេសជ្ជៈ"));
    // Clicking a chip removes its category. With no category left, the coupon applies to all, as
    // the button then says.
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(sheet->item().couponConfig->categoryIds.isEmpty());
    EXPECT_EQ(find<QPushButton>(sheet.get(), QStringLiteral("spinCategoriesButton"))->text(), t("spin_admin.all_categories"));
}

// Follows an upload through its held, answered and empty outcomes. The item keeps the key for
// storage and the address for display.
TEST_F(SpinSheetTest, AnUploadedPictureIsKeptByKeyAndShownByAddress)
{
    auto sheet = sheetFor(spinPageItem(1, "Coins", 10));
    repo->uploaded = {QStringLiteral("spin/1-wheel.jpg"), QStringLiteral("http://127.0.0.1:1/media/spin/1-wheel.jpg")};
    // Held so that the uploading state can be seen; otherwise the scripted answer would come
    // straight away.
    repo->gate.open = false;
    QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinImageUpload")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->isUploading(); }));
    EXPECT_EQ(picker->quality, 85);
    EXPECT_FALSE(find<QPushButton>(sheet.get(), QStringLiteral("spinImageUpload"))->isEnabled());
    repo->gate.release();
    ASSERT_TRUE(testing::waitUntil([&] { return !sheet->isUploading(); }));
    EXPECT_EQ(sheet->item().image, QStringLiteral("spin/1-wheel.jpg"));
    EXPECT_EQ(sheet->item().imageUrl, repo->uploaded.url);
    EXPECT_TRUE(find<QPushButton>(sheet.get(), QStringLiteral("spinImageRemove"))->isVisible());

    // An empty answer leaves the item without a picture, and the tile returns to its add-photo
    // view.
    repo->uploaded = {};
    QTest::mouseClick(find<QPushButton>(sheet.get(), QStringLiteral("spinImageUpload")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->item().image == QString(); }));
    EXPECT_EQ(find<QStackedWidget>(sheet.get(), QStringLiteral("spinImageTile"))->currentWidget()->objectName(),
              QStringLiteral("spinImageAddPhoto"));
}

// Opens the sheet in its real dialog, saves without an English label, then corrects the label and
// saves again.
TEST_F(SpinSheetTest, ARefusedSaveKeepsTheSheetOpenWithItsValues)
{
    auto host = std::make_unique<QWidget>();
    host->resize(1366, 768);
    host->show();
    SpinItemEditorServices services;
    services.repository = repo;
    SpinItemData blank = SpinItemData::empty(3);
    // Not awaited yet: the job ends when the dialog does, and the test has to work the dialog
    // first.
    auto running = SpinItemEditorSheet::show(host.get(), true, blank, services);
    QDialog *dialog = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] {
        // The dialog is made inside show(), so it is found as the active modal widget and kept for
        // the checks below.
        dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible();
    }));
    EXPECT_LE(dialog->maximumWidth(), 640);
    // The limit is 90% of the host's height: 768 gives 691.
    EXPECT_LE(dialog->maximumHeight(), int(768 * 0.9));
    auto *sheet = find<SpinItemEditorSheet>(dialog, QStringLiteral("spinItemEditor"));
    testing::ToastRecorder toasts(sheet);
    retype(find<CustomTextField>(sheet, QStringLiteral("spinItemWeight")), QStringLiteral("25"));
    QTest::mouseClick(find<QPushButton>(sheet, QStringLiteral("spinItemSave")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return toasts.texts().contains(t("spin_admin.label_en_required")); }));
    EXPECT_TRUE(dialog->isVisible());
    // The weight typed before the refusal is still in the item, so only the label has to be added.
    EXPECT_EQ(sheet->item().weight, 25);
    retype(find<CustomTextField>(sheet, QStringLiteral("spinItemLabelEn")), QStringLiteral("25 coins"));
    QTest::mouseClick(find<QPushButton>(sheet, QStringLiteral("spinItemSave")), Qt::LeftButton);
    // Ends now that the save was accepted, and gives the edited item.
    const std::optional<SpinItemData> saved = testing::await(std::move(running));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->labelEn, QStringLiteral("25 coins"));
    EXPECT_EQ(saved->weight, 25);
}

// Takes a picture of a coin item and a coupon at three window sizes, six in all.
TEST_F(SpinSheetTest, TheSheetIsPicturedOnEachSurface)
{
    SpinItemData coins = spinPageItem(1, "500 coins", 1, "#BA68C8");
    coins.labelKm = QStringLiteral("៥០០ កាក់");
    coins.value = 500;
    coins.isJackpot = true;
    SpinItemData coupon = spinPageItem(2, "10% off", 20, "#FF7043");
    coupon.labelKm = QStringLiteral("បញ្ចុះ ១០%");
    coupon.type = QStringLiteral("coupon");
    coupon.couponConfig = SpinCouponConfig(QStringLiteral("percent"), 10, 14, 25.0, 5.0, QStringLiteral("SPIN"));
    coupon.couponConfig->categoryIds = {QStringLiteral("a")};
    coupon.couponConfig->categoryNames = {QStringLiteral("ភេសជ្ជៈ")};
    for (const QSize size : {QSize(1366, 768), QSize(800, 900), QSize(480, 860)}) {
        for (const auto &[item, kind] : {std::pair{coins, "coins"}, std::pair{coupon, "coupon"}}) {
            auto host = std::make_unique<QWidget>();
            host->resize(size);
            host->show();
            SpinItemEditorServices services;
            services.repository = repo;
            auto running = SpinItemEditorSheet::show(host.get(), false, item, services);
            QDialog *surface = nullptr;
            ASSERT_TRUE(testing::waitUntil([&] {
                surface = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                return surface && surface->isVisible();
            }));
            // Below 600 pixels the sheet opens at the bottom, otherwise as a dialog; the object
            // name tells which.
            EXPECT_EQ(surface->objectName(), size.width() < 600 ? QStringLiteral("spinItemBottomSheet") : QStringLiteral("spinItemDialog"));
            testing::spinFor(30);
            testing::saveScreenshot(surface, QStringLiteral("spin_item_%1_%2x%3").arg(QLatin1String(kind)).arg(size.width()).arg(size.height()));
            // Dismissing the dialog ends the job with no item, and awaiting it lets the job finish
            // before the host goes.
            surface->reject();
            EXPECT_EQ(testing::await(std::move(running)), std::nullopt);
        }
    }
}

} // namespace
} // namespace zv
