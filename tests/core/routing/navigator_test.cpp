#include "core/routing/navigator.h"
#include "support/wait.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QStackedWidget>

#include <gtest/gtest.h>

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
