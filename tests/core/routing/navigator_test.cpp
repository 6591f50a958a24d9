#include "core/routing/navigator.h"
#include "core/routing/leave_guard.h"
#include "support/wait.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace zv {
namespace {

QWidget *routes(const RouteSettings &s)
{
    static const QStringList known{QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")};
    if (!known.contains(s.name))
        return nullptr;
    auto *page = new QLabel(s.name + u' ' + s.arguments.toString());
    page->setObjectName(QStringLiteral("page") + s.name);
    return page;
}

class NavigatorTest : public ::testing::Test {
protected:
    QStackedWidget host;
    Navigator nav{&host, routes, QStringLiteral("/")};
};

TEST_F(NavigatorTest, PushShowsThePageWithItsArgumentsAndPopHandsTheResultToThePusher)
{
    nav.push(QStringLiteral("/"));
    std::optional<QVariant> result;
    auto waiter = [&]() -> QCoro::Task<> { result = co_await nav.push(QStringLiteral("/a"), 42); };
    waiter();
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("page/a"));
    EXPECT_EQ(static_cast<QLabel *>(host.currentWidget())->text(), QStringLiteral("/a 42"));
    EXPECT_FALSE(result);

    EXPECT_TRUE(nav.pop(QStringLiteral("done")));
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->toString(), QStringLiteral("done"));
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/"));
    EXPECT_EQ(host.count(), 1);
}

TEST_F(NavigatorTest, AnUnknownRouteShowsTheFallbackPage)
{
    nav.push(QStringLiteral("/nowhere"));
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("page/"));
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/nowhere"));
}

TEST_F(NavigatorTest, TheLastPageIsNotPopped)
{
    nav.push(QStringLiteral("/"));
    EXPECT_FALSE(nav.pop());
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(NavigatorTest, ReplaceAndPopUntilKeepTheStackConsistent)
{
    nav.push(QStringLiteral("/"));
    nav.push(QStringLiteral("/a"));
    std::optional<QVariant> replaced;
    auto waiter = [&]() -> QCoro::Task<> { replaced = co_await nav.push(QStringLiteral("/b")); };
    waiter();
    nav.pushReplacement(QStringLiteral("/c"), {}, QStringLiteral("gone"));
    ASSERT_TRUE(testing::waitUntil([&] { return replaced.has_value(); }));
    EXPECT_EQ(replaced->toString(), QStringLiteral("gone"));

    QStringList names;
    for (const auto &r : nav.routes())
        names << r.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/c")}));

    nav.popUntil([](const RouteSettings &r) { return r.name == u"/"; });
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("page/"));

    nav.pushAndRemoveUntil(QStringLiteral("/b"), nullptr);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/b"));
}


TEST_F(NavigatorTest, AMoveOverAPageThatAsksBeforeLeavingWaitsForItsAnswer)
{
    nav.push(QStringLiteral("/"));
    nav.push(QStringLiteral("/a"));
    nav.push(QStringLiteral("/b"));
    QWidget *asking = nav.currentPage();
    int asked = 0;
    std::function<void()> answer;
    setLeaveGuard(asking, [&](std::function<void()> proceed) {
        ++asked;
        answer = std::move(proceed);
        return false;
    });
    const auto names = [&] {
        QStringList out;
        for (const auto &r : nav.routes())
            out << r.name;
        return out;
    };
    const QStringList before{QStringLiteral("/"), QStringLiteral("/a"), QStringLiteral("/b")};
    const int pages = host.count();

    // The rail's move and a jump home both keep the whole stack, and build nothing.
    nav.pushAndRemoveUntil(QStringLiteral("/c"), [this](const RouteSettings &) { return nav.depth() == 1; });
    nav.popUntil([](const RouteSettings &r) { return r.name == u"/"; });
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(host.count(), pages);
    EXPECT_EQ(host.currentWidget(), asking);
    // A back request is not a leave: the page's back guard (none here) decides.
    nav.push(QStringLiteral("/a"));
    EXPECT_TRUE(nav.pop());

    // Agreeing makes the last move asked for, once, and the page is not asked again.
    answer();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("/")}));
    EXPECT_EQ(host.currentWidget()->objectName(), QStringLiteral("page/"));

    // A guard that lets go takes part in the move at once.
    std::optional<QVariant> result;
    auto waiter = [&]() -> QCoro::Task<> { result = co_await nav.push(QStringLiteral("/a")); };
    waiter();
    setLeaveGuard(nav.currentPage(), [](std::function<void()>) { return true; });
    nav.pushAndRemoveUntil(QStringLiteral("/c"), [this](const RouteSettings &) { return nav.depth() == 1; });
    EXPECT_EQ(names(), (QStringList{QStringLiteral("/"), QStringLiteral("/c")}));
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->isValid());
}

// A page that holds a navigator of its own (the seller's shell, say) goes with its nested pages:
// they are asked too, before a move or a sign-out takes the outer page away.
// A page built inside a gate (a route's permission check) is asked when its gate is to go, by
// the rail's move and by a back request alike.
TEST_F(NavigatorTest, APageInsideTheWidgetTheStackHoldsIsAskedBeforeItGoes)
{
    nav.push(QStringLiteral("/"));
    auto *gate = new QWidget;
    auto *inside = new QWidget(gate);
    (void)nav.pushPage(gate, RouteSettings{QStringLiteral("/settings"), {}});
    int asked = 0;
    std::function<void()> answer;
    setLeaveGuard(inside, [&](std::function<void()> proceed) {
        ++asked;
        answer = std::move(proceed);
        return false;
    });
    nav.pushAndRemoveUntil(QStringLiteral("/c"), [this](const RouteSettings &) { return nav.depth() == 1; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nav.currentPage(), gate);
    EXPECT_FALSE(nav.backAllowed(gate));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(nav.currentPage(), gate);
    setLeaveGuard(inside, [](std::function<void()>) { return true; });
    answer();
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/"));
}

TEST_F(NavigatorTest, PagesNestedInAGoingPageAreAskedBeforeIt)
{
    auto *shell = new QWidget;
    auto *innerHost = new QStackedWidget(shell);
    Navigator inner{innerHost, routes, QStringLiteral("/")};
    nav.pushPage(shell, RouteSettings{QStringLiteral("/shell"), {}});
    inner.push(QStringLiteral("/"));
    inner.push(QStringLiteral("/a"));
    QWidget *editing = inner.currentPage();
    int asked = 0;
    std::function<void()> answer;
    setLeaveGuard(editing, [&](std::function<void()> proceed) {
        ++asked;
        answer = std::move(proceed);
        return false;
    });

    nav.pushAndRemoveUntil(QStringLiteral("/c"), [](const RouteSettings &) { return false; });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nav.currentPage(), shell);
    EXPECT_EQ(inner.currentPage(), editing);
    // Asked without a move, as a sign-out asks: refused until agreed, then the caller goes on.
    int proceeded = 0;
    EXPECT_FALSE(Navigator::mayLeave(shell, [&] { ++proceeded; }));
    EXPECT_EQ(asked, 2);
    answer();
    EXPECT_EQ(proceeded, 1);
    EXPECT_TRUE(Navigator::mayLeave(shell, [&] { ++proceeded; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(proceeded, 1);
}

// Counts how often each page of a host is shown: a page shown starts its loads.
class ShowCounter final : public QObject {
public:
    QHash<QString, int> shows;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows[watched->objectName()];
        return false;
    }
};

TEST(NavigatorShowsTest, PagesBetweenTheTopAndTheDestinationNeverShowOnTheWay)
{
    QStackedWidget host;
    Navigator nav{&host, routes, QStringLiteral("/")};
    host.show();
    ShowCounter counter;
    const auto pushWatched = [&](const QString &route) {
        nav.push(route);
        nav.currentPage()->installEventFilter(&counter);
        // Shown once as it is pushed; the filter comes just after.
        counter.shows[nav.currentPage()->objectName()] = 1;
    };
    pushWatched(QStringLiteral("/"));
    pushWatched(QStringLiteral("/a"));
    pushWatched(QStringLiteral("/b"));

    // The rail's move: the first page stays under the new one without showing.
    nav.pushAndRemoveUntil(QStringLiteral("/c"), [&nav](const RouteSettings &) { return nav.depth() == 1; });
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/c"));
    EXPECT_EQ(nav.depth(), 2);
    EXPECT_EQ(counter.shows.value(QStringLiteral("page/")), 1);
    EXPECT_EQ(counter.shows.value(QStringLiteral("page/a")), 1);
    nav.currentPage()->installEventFilter(&counter);

    pushWatched(QStringLiteral("/a"));
    pushWatched(QStringLiteral("/b"));
    counter.shows.clear();
    // Back to the first page: only it shows.
    nav.popUntil([](const RouteSettings &s) { return s.name == u"/"; });
    EXPECT_EQ(nav.currentRoute().name, QStringLiteral("/"));
    EXPECT_EQ(counter.shows, (QHash<QString, int>{{QStringLiteral("page/"), 1}}));
    EXPECT_EQ(host.count(), 1);
}

} // namespace
} // namespace zv
