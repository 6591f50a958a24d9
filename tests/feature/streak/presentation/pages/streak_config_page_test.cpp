/*
 * Exercises the streak page and its StreakConfigCubit against a scripted repository instead of a
 * service. The repository records each call, waits at a StreakGate and then fails if the test
 * named that call, so a test can look at the page while a request is still unanswered. The fixture
 * builds the page, waits until loading ends and finds widgets by object name. One test checks the
 * reward curve's bars as plain values, without a page. The last one removes the page or closes the
 * cubit while a request is held and checks that the late answer has no effect.
 */
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/streak/domain/repositories/streak_admin_repository.h"
#include "feature/streak/presentation/cubit/streak_config_cubit.h"
#include "feature/streak/presentation/pages/streak_config_page.h"
#include "feature/streak/presentation/widgets/streak_reward_curve.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <coroutine>
#include <functional>
#include <vector>

namespace zv {
namespace {

// Holds answers back until the test lets them go.
struct StreakGate {
    // An open gate lets a request through without suspending it, so tests that do not care about
    // timing can ignore the gate.
    bool open = true;
    // Coroutines stopped at the gate, in the order they came. A handle stays here until release
    // resumes it.
    std::vector<std::coroutine_handle<>> waiting;
    struct Awaiter {
        StreakGate &gate;
        bool await_ready() const { return gate.open; }
        void await_suspend(std::coroutine_handle<> handle) { gate.waiting.push_back(handle); }
        void await_resume() const {}
    };
    Awaiter wait() { return Awaiter{*this}; }
    // `stayShut` lets the held answers go and holds the next request again.
    void release(bool stayShut = false)
    {
        // Set before anything resumes, because a resumed coroutine may reach the gate again at
        // once. With release(true) the configuration's answer goes out and the statistics request
        // that follows it is held.
        open = !stayShut;
        // The list is moved out first because a resumed coroutine may add itself to waiting.
        // Looping over the member would then run on a vector that changes underneath, and could
        // resume a request meant to stay held.
        auto handles = std::move(waiting);
        waiting.clear();
        for (auto handle : handles)
            handle.resume();
    }
};

// Day n pays n * 10 coins, and day 7 adds a bonus of 30, so its total is 70 + 30 = 100. A shorter
// week has no bonus.
StreakConfigAdmin streakWeek(int count = 7)
{
    StreakConfigAdmin config;
    for (int day = 1; day <= count; ++day)
        config.days.append(StreakDayAdmin{day, day * 10, day == 7 ? 30 : 0, {}, {}});
    return config;
}

class ScriptedStreakRepository final : public StreakAdminRepository {
public:
    StreakGate gate;
    // Written before the gate is reached, so a request that is still held already shows up here.
    QStringList calls;
    // Holds the names "config", "save", "enable" and "stats". The switch is "enable" here,
    // although calls records it as "enable true" or "enable false".
    QStringList failing;
    StreakConfigAdmin config = streakWeek();
    bool answerDisabled = false; // the save's answer says the streak is off

    QCoro::Task<StreakConfigAdmin> getConfig() override
    {
        calls.append(QStringLiteral("config"));
        co_await gate.wait();
        // Comes after the gate, so a held request can still be made to fail, and the error arrives
        // as late as an answer would.
        fail(QStringLiteral("config"));
        StreakConfigAdmin copy = config; // co_return of a member would move it out
        co_return copy;
    }
    // The body is taken by value so that it lives in the coroutine's frame and is still there
    // after the wait at the gate.
    QCoro::Task<StreakConfigAdmin> updateConfig(json::OrderedObject body) override
    {
        calls.append(QStringLiteral("save"));
        bodies.append(body);
        co_await gate.wait();
        fail(QStringLiteral("save"));
        // The answer keeps the stored titles, colour and flag, and takes only the days from the
        // body. They pass through fromJson, so what the page wrote is also read back.
        StreakConfigAdmin stored = config;
        stored.days.clear();
        for (const QJsonValue &day : body.value(QStringLiteral("days")).toArray())
            stored.days.append(StreakDayAdmin::fromJson(day.toObject()));
        if (answerDisabled)
            stored.isEnabled = false;
        config = stored;
        co_return stored;
    }
    // Only the flag changes. The answer carries the days stored here and knows nothing of edits
    // the page has not saved.
    QCoro::Task<StreakConfigAdmin> setEnabled(bool enabled) override
    {
        calls.append(enabled ? QStringLiteral("enable true") : QStringLiteral("enable false"));
        co_await gate.wait();
        fail(QStringLiteral("enable"));
        config.isEnabled = enabled;
        StreakConfigAdmin copy = config;
        co_return copy;
    }
    QCoro::Task<StreakStats> getStats() override
    {
        calls.append(QStringLiteral("stats"));
        co_await gate.wait();
        fail(QStringLiteral("stats"));
        // The first number is the one the page shows as "1,284".
        co_return StreakStats{1284, 312, 57, 418960};
    }
    QList<json::OrderedObject> bodies;

private:
    void fail(const QString &name) const
    {
        // The message contains the call's name, so a test can tell from the text on the page which
        // request failed.
        if (failing.contains(name))
            throw ServerException(ExceptionInfo{QStringLiteral("Streak service refused ") + name});
    }
};

class StreakConfigPageTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
    // Can be called again within a test: the new page takes the old one's place while the
    // repository, with its recorded calls, stays. The gate must be open, or the wait for loading
    // fails.
    void open(QSize size = QSize(1366, 768))
    {
        page = std::make_unique<StreakConfigPage>(repo);
        page->resize(size);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().loading; }));
        settle();
    }
    static void settle()
    {
        // Handling one layout request can post another, so the pass is repeated three times before
        // positions and visibility are read.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    }
    // Counts widgets that neither they themselves nor a parent inside the page hides. Rows that
    // are merely scrolled out of view are included.
    template <class T = QWidget> QList<T *> visible(const char *name) const
    {
        QList<T *> out;
        for (T *w : page->findChildren<T *>(QLatin1String(name)))
            if (w->isVisibleTo(page.get()))
                out.append(w);
        return out;
    }
    // Finds hidden widgets too, which lets tests check that something is present but not shown.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // Gives an empty text while the snack is hidden, so waiting for a certain text also waits for
    // it to be shown.
    QString snackText() const { return find<QLabel>("streakSnack")->isVisible() ? find<QLabel>("streakSnack")->text() : QString(); }
    QString snackColour() const { return find<QLabel>("streakSnack")->property("snackColour").toString(); }
    QList<qreal> barHeights() const
    {
        QList<qreal> out;
        for (const StreakCurveBar &bar : find<StreakRewardCurve>("streakRewardCurve")->bars())
            out.append(bar.height);
        return out;
    }

    // Made with the fixture, so a test can script its answers before it opens the page.
    std::shared_ptr<ScriptedStreakRepository> repo = std::make_shared<ScriptedStreakRepository>();
    std::unique_ptr<StreakConfigPage> page;
};

TEST(StreakCurve, BarsScaleToTheGreatestTotalWithAFloor)
{
    const QList<StreakCurveBar> week = streakCurveBars(streakWeek().days);
    QList<qreal> heights;
    for (const StreakCurveBar &bar : week)
        heights.append(bar.height);
    // The greatest total, 100 on day 7, gets the full height of 70 and the others are scaled to
    // it: day 1 has 10 / 100 * 70 = 7 and day 6 has 60 / 100 * 70 = 42.
    EXPECT_EQ(heights, (QList<qreal>{7, 14, 21, 28, 35, 42, 70}));
    EXPECT_EQ(week.last().total, 100);
    EXPECT_TRUE(week.last().grand);

    QList<StreakDayAdmin> zeros;
    for (int day = 1; day <= 7; ++day)
        zeros.append(StreakDayAdmin{day, 0, 0, {}, {}});
    // With totals of 0 there is nothing to scale to, and each bar gets the floor height of 3.5.
    for (const StreakCurveBar &bar : streakCurveBars(zeros)) {
        EXPECT_DOUBLE_EQ(bar.height, 3.5);
        EXPECT_EQ(bar.total, 0);
    }
    // Days 1 to 5 and then day 7, so the grand day sits at index 5. Picking it by position in the
    // list would miss it.
    QList<StreakDayAdmin> gap = streakWeek(5).days;
    gap.append(StreakDayAdmin{7, 10, 0, {}, {}});
    const QList<StreakCurveBar> sixth = streakCurveBars(gap);
    EXPECT_TRUE(sixth[5].grand) << "the grand day is day 7 by its number";
    EXPECT_FALSE(sixth[4].grand);
}

TEST_F(StreakConfigPageTest, LoadsTheConfigurationThenItsStatistics)
{
    // The page is built by hand here because open() waits for loading to end, which cannot happen
    // while the gate is shut.
    repo->gate.open = false;
    page = std::make_unique<StreakConfigPage>(repo);
    page->resize(1366, 768);
    page->show();
    EXPECT_TRUE(find("streakLoadingRing")->isVisible());
    // The statistics are not asked for until the configuration has been answered.
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("config")});
    repo->gate.release();
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit().state().stats.has_value(); }));
    settle();
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("config"), QStringLiteral("stats")}));
    EXPECT_EQ(visible("streakDayRow").size(), 7);
    EXPECT_EQ(find<QLabel>("streakStat0")->text(), QStringLiteral("1,284"));
    EXPECT_TRUE(find("streakStatsCard")->isVisibleTo(page.get()));
    testing::saveScreenshot(page.get(), QStringLiteral("streak_loaded_1366x768"));

    // The save bar lies over no part of the list at any scroll: the viewport ends above it, so the
    // Sunday row seen at the foot of the window is never covered.
    const QWidget *viewport = page->scroll()->viewport();
    // Both edges are mapped into the page's coordinates, since the viewport and the save bar
    // measure from different origins.
    EXPECT_LE(viewport->mapTo(page.get(), QPoint(0, viewport->height())).y(),
              find("streakSaveBar")->mapTo(page.get(), QPoint(0, 0)).y());
    // The last card scrolls clear of the save bar.
    QScrollBar *bar = page->scroll()->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    QWidget *stats = find("streakStatsCard");
    const int statsBottom = stats->mapTo(page.get(), QPoint(0, stats->height())).y();
    const int saveTop = find("streakSaveBar")->mapTo(page.get(), QPoint(0, 0)).y();
    EXPECT_LT(statsBottom, saveTop);
}

TEST_F(StreakConfigPageTest, AFailedLoadOffersARetryAndFailedStatisticsOnlyHideTheirCard)
{
    repo->failing = {QStringLiteral("config")};
    open();
    EXPECT_TRUE(find("streakFailure")->isVisible());
    EXPECT_EQ(find<QLabel>("streakFailureText")->text(), QStringLiteral("Streak service refused config"));
    EXPECT_EQ(repo->calls, QStringList{QStringLiteral("config")}) << "no statistics after a failed configuration";
    testing::saveScreenshot(page.get(), QStringLiteral("streak_failed_480x860"));

    // The retry now gets its configuration and only the statistics fail, which must not bring the
    // failure view back.
    repo->failing = {QStringLiteral("stats")};
    QTest::mouseClick(find<QPushButton>("streakRetry"), Qt::LeftButton);
    // The three calls are the failed configuration, the repeated one and the statistics.
    ASSERT_TRUE(testing::waitUntil([this] { return repo->calls.size() == 3 && page->cubit().state().config; }));
    settle();
    EXPECT_FALSE(find("streakStatsCard")->isVisibleTo(page.get()));
    EXPECT_EQ(visible("streakDayRow").size(), 7);
}

TEST_F(StreakConfigPageTest, TypingRedrawsTheCurveAndWhatIsNoCoinCountIsRefusedUnderItsField)
{
    open();
    QList<QLineEdit *> coins = visible<QLineEdit>("streakCoins");
    ASSERT_EQ(coins.size(), 7);
    // Only day 7 shows a bonus field, so the single one found belongs to days[6].
    ASSERT_EQ(visible<QLineEdit>("streakBonus").size(), 1);
    QLineEdit *bonus = visible<QLineEdit>("streakBonus")[0];
    // Kept as typed and refused on Save, never trimmed to digits behind the user's back.
    for (const char *typed : {"5a-0", "-5", "999,999,999"}) {
        // With the old text selected, the typed keys replace it and are not added to it.
        bonus->selectAll();
        QTest::keyClicks(bonus, QString::fromLatin1(typed));
        EXPECT_EQ(bonus->text(), QString::fromLatin1(typed));
        QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
        // Gives a save that was wrongly sent time to show up in calls before its absence is
        // checked.
        testing::spinFor(20);
        EXPECT_FALSE(repo->calls.contains(QStringLiteral("save"))) << typed;
        auto *message = page->findChild<QLabel *>(QStringLiteral("streakBonusMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisibleTo(page.get())) << typed;
    }
    bonus->selectAll();
    QTest::keyClicks(bonus, QStringLiteral("50"));
    EXPECT_EQ(bonus->text(), QStringLiteral("50"));
    EXPECT_EQ(page->cubit().state().config->days[6].bonusCoins, 50);
    // Day 7 now totals 70 + 50 = 120 and becomes the new measure, so day 1 shrinks from 7 to 70 *
    // 10 / 120, about 5.83.
    EXPECT_EQ(find<StreakRewardCurve>("streakRewardCurve")->bars().last().total, 120);
    EXPECT_DOUBLE_EQ(barHeights()[0], 70.0 * 10 / 120);

    // An emptied field counts as 0 coins and the bar falls to the floor, but the day stays in the
    // list.
    coins[0]->clear();
    EXPECT_EQ(page->cubit().state().config->days[0].coins, 0);
    EXPECT_DOUBLE_EQ(barHeights()[0], 3.5);
    EXPECT_EQ(visible<QLabel>("streakGrandDay").size(), 1);
}

TEST_F(StreakConfigPageTest, SixDaysOrANegativeCountAreRefusedBeforeSending)
{
    // Scripted before the page opens, since the page takes its days from the first answer.
    repo->config = streakWeek(6);
    open(QSize(480, 860));
    QStringList names;
    // Day 1 is Monday, so the missing seventh day is Sunday.
    for (QLabel *label : visible<QLabel>("streakWeekday"))
        names.append(label->text());
    EXPECT_EQ(names, (QStringList{QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"),
                                  QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday")}));
    QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), t("streak_admin.need_seven"));
    EXPECT_EQ(snackColour(), QStringLiteral("#e53935"));
    testing::saveScreenshot(page.get(), QStringLiteral("streak_six_days_480x860"));

    // Opens a fresh page on a full week, where the negative count comes from the loaded data and
    // not from typing. It is refused under its own field.
    repo->config = streakWeek();
    repo->config.days[2].coins = -4;
    open();
    QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
    testing::spinFor(20);
    EXPECT_TRUE(visible<QLabel>("streakCoinsMessage").size() == 1);
    // The recorded calls cover both pages, so this also shows that the six-day week was never
    // sent.
    EXPECT_FALSE(repo->calls.contains(QStringLiteral("save")));
}

TEST_F(StreakConfigPageTest, ASaveRebuildsTheEditorFromTheAnswerAndKeepsTheFlagShown)
{
    // The save will answer that the streak is off, although the page shows it as on.
    repo->answerDisabled = true;
    open();
    visible<QLineEdit>("streakBonus")[0]->setText(QStringLiteral("50"));
    // Shut only after loading has finished, so the save is the one request held.
    repo->gate.open = false;
    QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
    EXPECT_FALSE(find<QPushButton>("streakSave")->isEnabled());
    EXPECT_TRUE(find("streakSaveBusy")->isVisibleTo(page.get()));
    // A second click during the save must not send another, as the count of 1 below confirms.
    QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
    // Kept for its address only. The rebuild may delete this field, so it must not be read after
    // the release.
    const QLineEdit *before = visible<QLineEdit>("streakBonus")[0];
    repo->gate.release();
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == t("streak_admin.saved"); }));
    EXPECT_EQ(repo->calls.count(QStringLiteral("save")), 1);
    EXPECT_EQ(snackColour(), QStringLiteral("#43a047"));
    EXPECT_TRUE(page->cubit().state().config->isEnabled) << "the answer's off flag does not undo what the page shows";
    settle();
    ASSERT_EQ(visible<QLineEdit>("streakBonus").size(), 1);
    EXPECT_NE(visible<QLineEdit>("streakBonus")[0], before) << "rebuilt from the answer";
    // The 50 went out in the body and came back in the answer, so the rebuilt field shows it.
    EXPECT_EQ(visible<QLineEdit>("streakBonus")[0]->text(), QStringLiteral("50"));

    // After a failed save the editor is left alone: the typed 25 stays in the field and in the
    // cubit, ready to be sent again.
    repo->failing = {QStringLiteral("save")};
    visible<QLineEdit>("streakCoins")[1]->setText(QStringLiteral("25"));
    QTest::mouseClick(find<QPushButton>("streakSave"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == QStringLiteral("Streak service refused save"); }));
    EXPECT_EQ(snackColour(), QStringLiteral("#e53935"));
    EXPECT_EQ(visible<QLineEdit>("streakCoins")[1]->text(), QStringLiteral("25"));
    EXPECT_EQ(page->cubit().state().config->days[1].coins, 25);
}

TEST_F(StreakConfigPageTest, TheSwitchShowsARingAndTakesTheAnswersDays)
{
    open();
    ASSERT_EQ(visible<QLineEdit>("streakCoins").size(), 7);
    // An edit to day 3 that is not saved. The switch's answer overwrites it with the stored 3 * 10
    // = 30.
    visible<QLineEdit>("streakCoins")[2]->setText(QStringLiteral("99"));
    repo->gate.open = false;
    QTest::mouseClick(find<QAbstractButton>("streakSwitch"), Qt::LeftButton);
    // While the request is held, the busy ring stands in the switch's place.
    EXPECT_FALSE(find("streakSwitch")->isVisibleTo(page.get()));
    EXPECT_TRUE(find("streakSwitchBusy")->isVisibleTo(page.get()));
    repo->gate.release();
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit().state().busy; }));
    settle();
    ASSERT_FALSE(repo->calls.isEmpty());
    EXPECT_EQ(repo->calls.last(), QStringLiteral("enable false"));
    ASSERT_EQ(visible<QLineEdit>("streakCoins").size(), 7);
    EXPECT_FALSE(find<QAbstractButton>("streakSwitch")->isChecked());
    EXPECT_EQ(find<QLabel>("streakEnableHint")->text(), t("streak_admin.disabled_hint"));
    EXPECT_EQ(visible<QLineEdit>("streakCoins")[2]->text(), QStringLiteral("30")) << "the answer's days";
    testing::saveScreenshot(page.get(), QStringLiteral("streak_disabled_1366x768"));

    // The streak is off by now, so this click tries to turn it on. The failure leaves it off in
    // both the switch and the cubit.
    repo->failing = {QStringLiteral("enable")};
    QTest::mouseClick(find<QAbstractButton>("streakSwitch"), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([this] { return snackText() == QStringLiteral("Streak service refused enable"); }));
    // A failed switch is reported in a different colour from a failed save, which uses #e53935.
    EXPECT_EQ(snackColour(), QStringLiteral("#323232"));
    EXPECT_FALSE(find<QAbstractButton>("streakSwitch")->isChecked());
    EXPECT_FALSE(page->cubit().state().config->isEnabled);
}

// Each request in flight as its page goes (which closes its holder) or its holder is closed: the
// answer that comes after emits nothing and reaches no widget.
TEST_F(StreakConfigPageTest, AnAnswerAfterThePageOrItsHolderWentChangesNothing)
{
    struct Case {
        const char *name;
        // Brings the holder, whose load is held at the configuration, to the request held.
        std::function<void(StreakConfigCubit &, StreakGate &)> hold;
        // Null for the configuration and the statistics, which the load itself requests without a
        // click.
        const char *button = nullptr; // the page's way to start it
    };
    // The first release answers the configuration, which makes the cubit ask for the statistics.
    // The second answers those. The gate stays shut throughout, so the next request is held.
    const auto loaded = [](StreakGate &gate) {
        gate.release(true);
        gate.release(true);
    };
    const Case cases[] = {
        {"configuration", [](StreakConfigCubit &, StreakGate &) {}},
        {"statistics", [](StreakConfigCubit &, StreakGate &gate) { gate.release(true); }},
        {"save", [loaded](StreakConfigCubit &cubit, StreakGate &gate) { loaded(gate); (void)cubit.save(); }, "streakSave"},
        {"switch", [loaded](StreakConfigCubit &cubit, StreakGate &gate) { loaded(gate); (void)cubit.toggleEnabled(); },
         "streakSwitch"},
    };
    // Four requests, each cut off in two ways, give eight runs. Each run has its own repository,
    // so calls and held answers do not mix.
    for (const Case &c : cases) {
        for (const bool destroyPage : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (destroyPage ? ", page destroyed" : ", holder closed"));
            repo = std::make_shared<ScriptedStreakRepository>();
            repo->gate.open = false;
            // Set only when no page is involved. Otherwise the page owns the cubit and the plain
            // pointer below merely refers to it.
            std::unique_ptr<StreakConfigCubit> own;
            StreakConfigCubit *cubit = nullptr;
            if (destroyPage) {
                page = std::make_unique<StreakConfigPage>(repo);
                page->resize(1366, 768);
                page->show();
                cubit = &page->cubit();
            } else {
                own = std::make_unique<StreakConfigCubit>(repo);
                cubit = own.get();
                (void)cubit->load();
            }
            if (destroyPage && c.button) {
                // Through the page's button, so that the page's own continuation is in flight too.
                loaded(repo->gate);
                // Lets the page catch up with the loaded state, so the button is shown and ready
                // before it is clicked.
                settle();
                QTest::mouseClick(find<QAbstractButton>(c.button), Qt::LeftButton);
            } else {
                c.hold(*cubit, repo->gate);
            }
            // Without a held request the rest of the run would pass without testing anything.
            ASSERT_FALSE(repo->gate.waiting.empty());
            const QStringList calls = repo->calls;
            // Attached after the request has started, so the changes that belong to starting it
            // are not counted.
            QSignalSpy changes(cubit, &StateHolder::stateChanged);
            const StreakConfigState before = cubit->state();
            if (destroyPage)
                page.reset();
            else
                cubit->close();
            // The repository and its gate are still held by the fixture, so the answer can be let
            // go although the page or the cubit's work has ended.
            repo->gate.release();
            testing::spinFor(20);
            EXPECT_EQ(changes.count(), 0);
            EXPECT_EQ(repo->calls, calls) << "no request follows the dropped answer";
            // When the page was destroyed its cubit went with it and the pointer no longer leads
            // anywhere, so the state is compared only for a cubit the test owns.
            if (own)
                EXPECT_EQ(cubit->state(), before);
        }
    }
}

} // namespace
} // namespace zv
