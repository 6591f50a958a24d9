/*
 * Runs the store overview page with the repository, API client and navigator against a fake
 * service, and checks the requests it sends, its layout, its texts and the lifetime of its view. A
 * test typically opens the page, waits until the sections have loaded, acts, and looks at the
 * requests sent since a remembered count. Where nothing may be sent, a request fence stands in for
 * the wait, because there is no state change to wait for. The repository and the store clock run
 * on one settable time, so tests can age the data. The screenshot tests save pictures of the page
 * in its different states.
 */
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/routing/page_cover_event.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/store_clock.h"
#include "feature/analytics/data/repositories/store_analytics_repository_impl.h"
#include "feature/analytics/presentation/cubit/store_breakdown_cubit.h"
#include "feature/analytics/presentation/cubit/store_customers_cubit.h"
#include "feature/analytics/presentation/cubit/store_profit_loss_cubit.h"
#include "feature/analytics/presentation/cubit/store_revenue_cubit.h"
#include "feature/analytics/presentation/cubit/store_summary_cubit.h"
#include "feature/analytics/presentation/cubit/store_orders_cubit.h"
#include "feature/analytics/presentation/cubit/store_stock_level_cubit.h"
#include "feature/analytics/presentation/pages/store_overview_page.h"
#include "feature/analytics/presentation/widgets/overview_figure_text.h"
#include "feature/analytics/presentation/widgets/overview_section_frames.h"
#include "shared/widgets/app_error_boundary.h"
#include "support/animation_clock.h"
#include "support/fake_service.h"
#include "support/request_fence.h"
#include "support/screenshot.h"
#include "support/wait.h"
#include "stand_in_routes.h"
#include "shared/widgets/easy_refresher.h"

#include <QFontInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <QWheelEvent>

#include <QScrollArea>

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace zv {
namespace {

using testing::FakeResponse;

// A Qt message handler is a plain function without captures, so its counter and the handler it
// replaces have to live outside the test.
int g_pointSizeWarnings = 0;
QtMessageHandler g_previousHandler = nullptr;

// Counts the one warning of interest and passes every message on, so the log stays complete while
// the handler is installed.
void countPointSizeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QStringLiteral("Point size <= 0")))
        ++g_pointSizeWarnings;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

const QString kOverviewTestGet = QStringLiteral("GET");

// Owns the page through raw pointers: alone after `open`, or inside `shell` after
// `openBesideRail`. A test that deletes the page itself must set `page` to null, or TearDown would
// delete it again.
class StoreOverviewPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        auth = std::make_shared<AuthService>();
        testing::await(auth->saveAuthResponse(QJsonDocument::fromJson(
            R"({"access_token":"t","refresh_token":"r","user":{"_id":"u1","user_name":"dara","first_name":"Dara","last_name":"Keo","email":"a@b.c","user_type":"store","store_id":"s1"}})")
                                                  .object()));
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        client = std::make_shared<ApiClient>(auth, settings);
        // The clock lambda reads `now` at each call, so moving the member ages what the repository
        // has cached.
        repo = std::make_shared<StoreAnalyticsRepositoryImpl>(client, auth,
                                                              [this] { return now; });
        host = new QStackedWidget;
        // The navigator is a child of `host` and is deleted with it. The route builder notes each
        // name in `pushed` and returns a plain label, so a test can see where a click leads
        // without the real target page.
        navigator = new Navigator(
            host,
            [this](const RouteSettings &route) -> QWidget * {
                pushed.append(route.name);
                return new QLabel(route.name);
            },
            QStringLiteral("/"), host);
    }
    void TearDown() override
    {
        // Inside a shell the page is a child and goes with it; deleting both would free the page
        // twice. Without a shell the page stands alone, and a null `page` is harmless to delete.
        if (shell)
            delete shell; // and the page in it
        else
            delete page;
        // After the page, which was given a pointer to the navigator that lives in `host`.
        delete host;
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    StoreOverviewPage *open(QSize size = {1366, 768})
    {
        // The page gets a function and not the repository itself. It reads `repo` whenever a view
        // is built, so a test that replaces the member before opening a page gets the new one.
        page = new StoreOverviewPage(navigator, [this] { return std::static_pointer_cast<StoreAnalyticsRepository>(repo); });
        page->resize(size);
        page->show();
        return page;
    }
    // As the console shows it: in a window of `size`, beside a rail as wide as the shell's.
    StoreOverviewPage *openBesideRail(QSize size)
    {
        // Without margins or spacing the page is exactly the window less the rail: a window of
        // 1366 leaves it 1106.
        shell = new QWidget;
        auto *row = new QHBoxLayout(shell);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        auto *rail = new QWidget(shell);
        rail->setFixedWidth(railWidth);
        row->addWidget(rail);
        page = new StoreOverviewPage(navigator, [this] { return std::static_pointer_cast<StoreAnalyticsRepository>(repo); },
                                     shell);
        row->addWidget(page, 1);
        shell->resize(size);
        shell->show();
        return page;
    }
    // Resizes the top window, so the rail's width is still taken off the page. Handling the events
    // and then the posted layout requests lets nested layouts settle before a test measures them.
    void resizeWindow(QSize size)
    {
        page->window()->resize(size);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Looked up afresh each time, since a retry, a rebuild or a cover replaces the view. Null
    // while the page shows an error or has let its view go.
    StoreOverviewView *view() const { return page->findChild<StoreOverviewView *>(); }
    QList<testing::FakeRequest> analyticsRequests() const
    {
        QList<testing::FakeRequest> out;
        for (const auto &request : service.requests()) {
            if (request.path.contains(QStringLiteral("stores/")))
                out.append(request);
        }
        return out;
    }
    // Cuts off whatever precedes "stores/", so tests compare the endpoint without the base path.
    QStringList analyticsPaths() const
    {
        QStringList paths;
        for (const auto &request : service.requests()) {
            if (request.path.contains(QStringLiteral("stores/")))
                paths.append(request.path.mid(request.path.indexOf(QStringLiteral("stores/"))));
        }
        return paths;
    }
    // Waits for `count` analytics requests and for every section to settle.
    bool settle(int count)
    {
        // The second argument serves only to name the state type expected. Any other state gives a
        // null pointer and counts as not done, and so does a loaded one that is still refreshing.
        const auto done = [](const auto &state, auto loaded) {
            const auto *l = std::get_if<decltype(loaded)>(&state);
            return l && !l->isRefreshing;
        };
        // `count` is the total since the service last forgot its requests, not the number of new
        // ones, so callers add what they expect to the count they noted before. The sections are
        // checked as well, because a request seen by the service need not have been answered yet.
        // A failed section never settles; tests with one wait for its state themselves.
        return testing::waitUntil([&] {
            StoreOverviewView *v = view();
            return v && analyticsPaths().size() >= count
                   && done(v->summary()->state(), StoreSummaryLoaded{}) && done(v->revenue()->state(), StoreRevenueLoaded{})
                   && done(v->breakdown()->state(), StoreBreakdownLoaded{})
                   && done(v->profitLoss()->state(), StoreProfitLossLoaded{})
                   && done(v->orders()->state(), StoreOrdersLoaded{})
                   && done(v->customers()->state(), StoreCustomersLoaded{})
                   && std::holds_alternative<StoreStockLevelLoaded>(v->stockLevel()->state());
        });
    }
    // Returns what a section shows at the moment: the first widget in its slot, which tests cast
    // to tell a loading block from a card. Null when there is no such slot or it is empty.
    QWidget *sectionContent(const char *name) const
    {
        auto *slot = page->findChild<QWidget *>(QLatin1String(name));
        return slot && slot->layout() && slot->layout()->count() ? slot->layout()->itemAt(0)->widget() : nullptr;
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<StoreAnalyticsRepositoryImpl> repo;
    // Starts at the real time and then stands still until a test moves it.
    QDateTime now = QDateTime::currentDateTimeUtc();
    // The page reads the age of its data on the store's clock; both clocks run on `now`.
    StoreClock::Override clock{[this] { return now; }, StoreClock::zone()};
    QStackedWidget *host = nullptr;
    Navigator *navigator = nullptr;
    QStringList pushed;
    static constexpr int railWidth = 260;
    QWidget *shell = nullptr;
    StoreOverviewPage *page = nullptr;
};

TEST_F(StoreOverviewPageTest, PeriodChannelAndPullSendWhatTheCacheCannotAnswer)
{
    open();
    // The first load sends one request to each of twelve endpoints.
    ASSERT_TRUE(settle(12));
    EXPECT_EQ(analyticsPaths().size(), 12);

    const auto newPaths = [this](qsizetype from) {
        QStringList paths = analyticsPaths().mid(from);
        paths.sort();
        return paths;
    };
    qsizetype before = analyticsPaths().size();
    // Eight endpoints depend on the period. Recent orders, pending orders, the forecast and the
    // stock do not, so they send nothing new.
    view()->changePeriod(QStringLiteral("7d"));
    ASSERT_TRUE(settle(int(before) + 8));
    QStringList periodPaths{QStringLiteral("stores/customers/stats"),  QStringLiteral("stores/customers/top"),
                            QStringLiteral("stores/orders/stats"),     QStringLiteral("stores/overview/comparison"),
                            QStringLiteral("stores/overview/summary-cards"), QStringLiteral("stores/profit-and-loss"),
                            QStringLiteral("stores/revenue"),          QStringLiteral("stores/revenue/breakdown")};
    periodPaths.sort();
    EXPECT_EQ(newPaths(before), periodPaths);

    before = analyticsPaths().size();
    // Choosing what is already chosen must send nothing. The fence gives a wrongly sent request
    // the time to arrive before the count is compared.
    view()->changePeriod(QStringLiteral("7d"));
    view()->changeQueryType(SalesQueryType::all);
    ASSERT_TRUE(testing::fenceRequests(*client));
    EXPECT_EQ(analyticsPaths().size(), before);

    // Again eight requests, but not the same ones: recent orders and the forecast depend on the
    // channel, while the two customer endpoints do not.
    view()->changeQueryType(SalesQueryType::online);
    ASSERT_TRUE(settle(int(before) + 8));
    QStringList channelPaths{QStringLiteral("stores/orders/recent"),  QStringLiteral("stores/orders/stats"),
                             QStringLiteral("stores/overview/comparison"), QStringLiteral("stores/overview/summary-cards"),
                             QStringLiteral("stores/profit-and-loss"), QStringLiteral("stores/revenue"),
                             QStringLiteral("stores/revenue/breakdown"), QStringLiteral("stores/revenue/forecast")};
    channelPaths.sort();
    EXPECT_EQ(newPaths(before), channelPaths);
    for (const auto &request : analyticsRequests().mid(before))
        EXPECT_EQ(request.queryValue(QStringLiteral("query_type")), QStringLiteral("online")) << request.path.toStdString();

    before = analyticsPaths().size();
    view()->pullToRefresh();
    // The stock section shows its loading block while the forced read runs.
    auto *stockSkeleton = qobject_cast<SectionSkeleton *>(sectionContent("overviewStockSection"));
    // Looked at before the event loop runs again, so no answer can have replaced the loading block
    // yet.
    ASSERT_NE(stockSkeleton, nullptr);
    EXPECT_EQ(stockSkeleton->height(), 260);
    // A pull forces all twelve endpoints, whatever the cache holds. As `settle` accepts more than
    // it is asked for, the exact number is checked separately.
    ASSERT_TRUE(settle(int(before) + 12));
    EXPECT_EQ(analyticsPaths().size(), before + 12);
}

// The wheel up at the top of the overview scrolls (nothing to scroll there): it reads nothing again.
TEST_F(StoreOverviewPageTest, TheWheelAtTheTopNeverPullsToRefresh)
{
    open();
    ASSERT_TRUE(settle(12));
    auto *refresher = page->findChild<EasyRefresher *>(QStringLiteral("overviewRefresher"));
    ASSERT_NE(refresher, nullptr);
    // With no delay before a wheel pull is let go, a refresh would start within the test if the
    // wheel could pull at all.
    refresher->setWheelReleaseMs(0);
    auto *scroll = page->findChild<QScrollArea *>(QStringLiteral("overviewScroll"));
    ASSERT_NE(scroll, nullptr);
    const qsizetype before = analyticsPaths().size();
    const QPointF at(20, 20);
    for (int i = 0; i < 12; ++i) {
        // One event is one wheel notch upwards, 120 units, so the loop turns the wheel by twelve
        // notches without any scroll phase.
        QWheelEvent up(at, scroll->viewport()->mapToGlobal(at), QPoint(0, 0), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &up);
    }
    ASSERT_TRUE(testing::fenceRequests(*client));
    EXPECT_EQ(analyticsPaths().size(), before);
    EXPECT_TRUE(view()->summary() && !std::get_if<StoreSummaryLoaded>(&view()->summary()->state())->isRefreshing);
}

TEST_F(StoreOverviewPageTest, RetryReloadsOnlyItsSectionForTheChannelAndFailedPeriod)
{
    const QJsonObject breakdown{{QStringLiteral("by_payment_method"),
                                 QJsonArray{QJsonObject{{QStringLiteral("payment_method"), QStringLiteral("cash")},
                                                        {QStringLiteral("revenue"), 12.5},
                                                        {QStringLiteral("orders"), 2}}}}};
    const FakeResponse down = FakeResponse::failure(503, QStringLiteral("Breakdown is down"));
    // Answers are used in turn: the first failure meets the opening load, the second the change of
    // channel, and the good one the retry.
    service.onSequence(kOverviewTestGet, QStringLiteral("stores/revenue/breakdown"), {down, down, FakeResponse::ok(breakdown)});
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<SectionError *>() != nullptr; }));
    view()->changeQueryType(SalesQueryType::online);
    ASSERT_TRUE(testing::waitUntil([&] {
        // The twelve opening requests and eight for the new channel make 20. The state is checked
        // too, so that the second failure has really reached the section.
        return analyticsPaths().size() >= 20 && std::holds_alternative<StoreBreakdownError>(view()->breakdown()->state());
    }));
    // Searched again, because the change of channel may have replaced the error widget found
    // before.
    auto *error = page->findChild<SectionError *>();
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->messageLabel()->text().isEmpty());
    const qsizetype before = analyticsRequests().size();
    error->retryButton()->click();
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StoreBreakdownLoaded>(view()->breakdown()->state()); }));
    const auto sent = analyticsRequests().mid(before);
    // One request only: the other sections are not reloaded with the failed one.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0].path.endsWith(QStringLiteral("stores/revenue/breakdown")));
    // The retry keeps the channel chosen after the first failure and the period that has stood
    // since opening.
    EXPECT_EQ(sent[0].queryValue(QStringLiteral("query_type")), QStringLiteral("online"));
    EXPECT_EQ(sent[0].queryValue(QStringLiteral("period")), QStringLiteral("today"));
}

TEST_F(StoreOverviewPageTest, ColumnsFollowThePagesOwnWidthNotItsWindows)
{
    // Page widths; the window is wider by the rail.
    struct Case {
        // The pairs 900 and 899, and 950 and 949, sit on either side of a switch: two page columns
        // from 900, four summary cells in a row from 950. With the rail taken off, a window of
        // 1366 gives 1106 and both, while one of 1024 gives 764 and neither.
        int width;
        bool two;
        int summaryColumns;
    } cases[] = {{900, true, 2}, {899, false, 2}, {950, true, 4}, {949, true, 2}, {1366 - railWidth, true, 4},
                 {1024 - railWidth, false, 2}};
    openBesideRail({1366, 768});
    ASSERT_TRUE(settle(12));
    for (const Case &c : cases) {
        // The window gets the page's width plus the rail, for example 1160 for a page of 900. A
        // page that went by its window would show two columns at 899 too.
        resizeWindow({c.width + railWidth, 768});
        // Fatal, because a page that could not take this width would make the checks below
        // meaningless.
        ASSERT_EQ(page->width(), c.width);
        EXPECT_EQ(view()->usesTwoColumns(), c.two) << c.width;
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("overviewRightColumn"))->isVisible(), c.two) << c.width;
        auto *grid = page->findChild<QWidget *>(QStringLiteral("overviewSummaryGrid"));
        ASSERT_NE(grid, nullptr);
        const auto cells = grid->findChildren<QWidget *>(QStringLiteral("metricCard"));
        ASSERT_EQ(cells.size(), 4);
        // Four columns put every cell on one row.
        EXPECT_EQ(cells[3]->y() == cells[0]->y(), c.summaryColumns == 4) << c.width;
    }
}

TEST_F(StoreOverviewPageTest, FiguresAndTheirLabelsAreShownWholeAtDeskSizes)
{
    // Figures larger than the stand-in's, so that the narrow cells have to give way.
    service.on(kOverviewTestGet, QStringLiteral("stores/overview/summary-cards"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("income"), 1234567.89}, {QStringLiteral("orders"), 123456},
                                            {QStringLiteral("avg_order_value"), 22845.5}, {QStringLiteral("refund_rate"), 12.5}}));
    service.on(kOverviewTestGet, QStringLiteral("stores/revenue/forecast"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("next_7_days"), 228450.5}, {QStringLiteral("next_30_days"), 9876543.21}}));
    // Points to pixels at 96 dots per inch, rounded up: 9 points would be 12 pixels.
    const int floorPixels = int(std::ceil(OverviewFigureText::floorPoints * 96.0 / 72.0));
    g_pointSizeWarnings = 0;
    // Installed before the page is built, so that warnings from its construction count as well.
    g_previousHandler = qInstallMessageHandler(countPointSizeWarnings);
    openBesideRail({1024, 700});
    ASSERT_TRUE(settle(12));
    for (const auto &[language, size] : {std::pair{"en", QSize(1024, 700)}, std::pair{"en", QSize(1366, 768)},
                                         std::pair{"km", QSize(1366, 768)}, std::pair{"km", QSize(1024, 700)}}) {
        if (Translator::instance().language() != QLatin1String(language)) {
            Translator::instance().setLanguage(QLatin1String(language));
            // Sent by hand to the top widget, which passes a language change on to its children.
            // In this table it happens once, between the second and third rows.
            QEvent change(QEvent::LanguageChange);
            QApplication::sendEvent(shell, &change);
        }
        resizeWindow(size);
        const QString at = QStringLiteral(" at %1 in %2").arg(size.width()).arg(QLatin1String(language));
        // The headers, titles and captions that are plain labels.
        for (const QLabel *label : page->findChildren<QLabel *>()) {
            // Hidden and empty labels have nothing to cut off, and a wrapping label may be
            // narrower than its whole text.
            if (!label->isVisibleTo(page) || label->text().isEmpty() || label->wordWrap())
                continue;
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                << QString(label->text() + at).toStdString();
        }
        const auto figures = page->findChildren<OverviewFigureText *>();
        // Four values, four labels, three differences and the two forecast amounts.
        ASSERT_GE(figures.size(), 13) << size.width();
        bool sawIncome = false;
        for (const OverviewFigureText *figure : figures) {
            const QString where = figure->text() + at;
            // Asks for the font really in use, which may differ from the one requested.
            EXPECT_GE(QFontInfo(figure->font()).pixelSize(), floorPixels) << where.toStdString();
            // Breaking a text into lines may drop spaces but nothing else. Compared without
            // spaces, the lines must give back the whole text, so a shortened figure fails here.
            EXPECT_EQ(figure->lines().join(QString()).remove(QLatin1Char(' ')), QString(figure->text()).remove(QLatin1Char(' ')))
                << where.toStdString();
            // Each line must fit the width by itself, as a figure may give way by breaking and not
            // only by shrinking.
            for (const QString &line : figure->lines())
                EXPECT_LE(figure->fontMetrics().horizontalAdvance(line), figure->contentsRect().width()) << where.toStdString();
            // Inside its card, not under the next one.
            const QRect inCard(figure->mapTo(figure->parentWidget(), QPoint()), figure->size());
            EXPECT_TRUE(figure->parentWidget()->rect().contains(inCard)) << where.toStdString();
            // Room for every line at full height, with one pixel allowed for rounding.
            EXPECT_GE(figure->height(), int(figure->lines().size()) * figure->fontMetrics().height() - 1) << where.toStdString();
            sawIncome = sawIncome || figure->text() == QStringLiteral("$1,234,567.89");
        }
        // Money reads the same in Khmer as in English.
        EXPECT_TRUE(sawIncome) << at.toStdString();
        // Every section drawn once, the donuts' small texts among them.
        (void)page->findChild<QWidget *>(QStringLiteral("overviewBody"))->grab();
    }
    // The translator is shared by the whole process, so the language is put back for the tests
    // that follow.
    Translator::instance().setLanguage(QStringLiteral("en"));
    // The old handler returns before the count is checked, so nothing after this adds to it.
    qInstallMessageHandler(g_previousHandler);
    EXPECT_EQ(g_pointSizeWarnings, 0);
}

TEST_F(StoreOverviewPageTest, NumbersAndTextsFollowALanguageSwitchOnTheOpenPage)
{
    service.on(kOverviewTestGet, QStringLiteral("stores/overview/summary-cards"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("income"), 1234.5}, {QStringLiteral("orders"), 1234},
                                            {QStringLiteral("avg_order_value"), 12.5}, {QStringLiteral("refund_rate"), 2.5}}));
    // Opened inside the shell because the language change is sent to that widget.
    openBesideRail({1366, 768});
    ASSERT_TRUE(settle(12));
    view()->changePeriod(QStringLiteral("7d"));
    // The twelve opening requests and the eight that depend on the period.
    ASSERT_TRUE(settle(20));
    const auto shown = [this] {
        QStringList texts;
        for (const auto *figure : page->findChildren<OverviewFigureText *>(QStringLiteral("metricValue")))
            texts.append(figure->text());
        return texts;
    };
    const auto switchTo = [this](const char *language) {
        Translator::instance().setLanguage(QLatin1String(language));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(shell, &change);
        QApplication::processEvents();
    };
    EXPECT_TRUE(shown().contains(QStringLiteral("$1,234.50"))) << shown().join(u' ').toStdString();
    EXPECT_TRUE(shown().contains(QStringLiteral("1,234"))) << shown().join(u' ').toStdString();
    // Noted once before all the switches; the last check of the test shows that none of them sent
    // a request.
    const qsizetype before = analyticsRequests().size();

    switchTo("ar");
    const QString arabic = shown().join(u' ');
    // One digit style: Latin digits in Arabic too, as amounts and fields write them.
    EXPECT_FALSE(arabic.contains(QStringLiteral("\u0661")) || arabic.contains(QStringLiteral("\u0664"))) << arabic.toStdString();
    // The figures 1,234.50 and 1,234 both contain a 4, so it must appear as a Latin digit.
    EXPECT_TRUE(arabic.contains(QLatin1Char('4'))) << arabic.toStdString();
    // Comparing with the current translation alone would also pass if Arabic fell back to English,
    // so the next check makes sure that the two titles differ.
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("overviewTitle"))->text(), t("seller.overview.title"));
    EXPECT_NE(t("seller.overview.title"),
              Translator::instance().textIn(QStringLiteral("en"), QStringLiteral("seller.overview.title")).value_or(QString()));

    switchTo("km");
    EXPECT_TRUE(shown().contains(QStringLiteral("$1,234.50"))) << shown().join(u' ').toStdString();
    // The channel's chosen Khmer text has the height its line needs.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The layout request goes out first and the remaining events run after it, so the combo box
    // has its new height when it is measured.
    QApplication::processEvents();
    auto *channel = page->findChild<QComboBox *>(QStringLiteral("overviewChannel"));
    ASSERT_NE(channel, nullptr);
    EXPECT_GE(channel->height(), channel->sizeHint().height()) << channel->currentText().toStdString();

    switchTo("en");
    EXPECT_TRUE(shown().contains(QStringLiteral("$1,234.50"))) << shown().join(u' ').toStdString();
    // The chosen period stays, and the switch reads nothing.
    EXPECT_EQ(view()->period(), QStringLiteral("7d"));
    EXPECT_EQ(analyticsRequests().size(), before);
}

TEST_F(StoreOverviewPageTest, PendingCardOpensTheOrderListOnceAndComingBackSendsNothing)
{
    open();
    ASSERT_TRUE(settle(12));
    auto *viewAll = page->findChild<QLabel *>(QStringLiteral("pendingViewAll"));
    ASSERT_NE(viewAll, nullptr);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("pendingSubtitle"))->text(),
              tPlural(QStringLiteral("seller.overview.pending_action_subtitle"), 3));
    const qsizetype before = analyticsRequests().size();
    QTest::mouseClick(viewAll, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !pushed.isEmpty(); }));
    // Compared as a whole list, so a click that opened the page twice would fail.
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/orders")});
    navigator->pop();
    // The page is shown again after the pop. The fence makes sure that a request sent on return
    // would already have been counted.
    ASSERT_TRUE(testing::fenceRequests(*client));
    EXPECT_EQ(analyticsRequests().size(), before);

    // While the orders reload, the pending card goes with the orders section.
    service.on(kOverviewTestGet, QStringLiteral("stores/orders/stats"), FakeResponse::failure(500, QStringLiteral("later")));
    view()->changePeriod(QStringLiteral("30d"));
    // Checked right after the change, before any answer can arrive: the orders section is loading
    // and has no card to show.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("pendingActionsCard")), nullptr);
}

TEST_F(StoreOverviewPageTest, AFailureWhileBuildingShowsTheErrorPageWhoseRetryBuildsAnew)
{
    // The first build throws and later ones succeed, so this count tells a real rebuild from an
    // error that was merely hidden.
    int builds = 0;
    page = new StoreOverviewPage(navigator, [&]() -> std::shared_ptr<StoreAnalyticsRepository> {
        if (++builds == 1)
            throw std::runtime_error("The dashboard could not be built");
        return repo;
    });
    page->resize(1024, 700);
    page->show();
    // Showing the page builds its view, so the failure is already there without any wait.
    EXPECT_TRUE(page->boundary()->failed());
    EXPECT_EQ(view(), nullptr);
    bool found = false;
    for (auto *label : page->findChildren<QLabel *>())
        found = found || label->text() == QStringLiteral("The dashboard could not be built");
    EXPECT_TRUE(found);
    // The loop keeps the last visible button it meets, which on the error page is taken to be the
    // retry.
    QPushButton *retry = nullptr;
    for (auto *button : page->findChildren<QPushButton *>())
        retry = button->isVisible() ? button : retry;
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return view() != nullptr; }));
    EXPECT_FALSE(page->boundary()->failed());
    EXPECT_EQ(builds, 2);
    ASSERT_TRUE(settle(12));
}

TEST_F(StoreOverviewPageTest, ClosingThePageClosesItsHolders)
{
    open();
    ASSERT_TRUE(settle(12));
    // A QPointer turns null when its object is deleted, so it shows when the old holder is gone
    // without keeping it alive.
    QPointer<StoreOrdersCubit> orders = view()->orders();
    EXPECT_TRUE(orders->isAutoRefreshing());
    page->boundary()->rebuild();
    // Waited for, since the old view need not be deleted within the rebuild itself.
    ASSERT_TRUE(testing::waitUntil([&] { return orders.isNull(); }));
    ASSERT_NE(view(), nullptr);
    // This is the holder of the new view, which starts its own automatic refresh.
    EXPECT_TRUE(view()->orders()->isAutoRefreshing());
}

TEST_F(StoreOverviewPageTest, CoveredItLetsItsViewGoAndShownAgainItBuildsAFreshOne)
{
    open();
    ASSERT_TRUE(settle(12));
    QPointer<StoreOrdersCubit> orders = view()->orders();
    page->hide();
    // Hiding alone only starts the delay; the view is let go when the timer runs out.
    ASSERT_TRUE(page->releaseTimer()->isActive());
    EXPECT_EQ(page->releaseTimer()->interval(), StoreOverviewPage::releaseWhenCoveredMs);
    // Shown again before the delay: the view stays.
    page->show();
    EXPECT_FALSE(page->releaseTimer()->isActive());
    // The same holder as before shows that the view was kept and not quickly built again.
    EXPECT_EQ(view()->orders(), orders.data());
    page->hide();
    // The delay run out at once.
    page->releaseTimer()->start(0);
    ASSERT_TRUE(testing::waitUntil([&] { return page->boundary()->content() == nullptr; }));
    ASSERT_TRUE(testing::waitUntil([&] { return orders.isNull(); })) << "the holders go with the view";
    page->show();
    ASSERT_NE(view(), nullptr);
    // The new view refreshes by itself again, as the one before it did.
    EXPECT_TRUE(view()->orders()->isAutoRefreshing());
}

TEST_F(StoreOverviewPageTest, CoveredFromOutsideItLetsItsViewGoAtOnceAndShownAgainBuildsAnew)
{
    open();
    ASSERT_TRUE(settle(12));
    QPointer<QWidget> shown = page->boundary()->content();
    QPointer<StoreOrdersCubit> orders = view()->orders();
    page->hide();
    ASSERT_TRUE(page->releaseTimer()->isActive());
    // Before anything else runs: the view and its holders are gone and no delay is left.
    PageCoverEvent cover;
    // `sendEvent` returns only after the page has handled the event, so the checks below need no
    // wait. That is the difference from the delayed release in the test before.
    QCoreApplication::sendEvent(page, &cover);
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(orders.isNull());
    EXPECT_EQ(page->boundary()->content(), nullptr);
    // A timer left running could later take away the view that the next `show` builds.
    EXPECT_FALSE(page->releaseTimer()->isActive());
    page->show();
    ASSERT_NE(view(), nullptr);
    EXPECT_TRUE(view()->orders()->isAutoRefreshing());
    // The first opening already sent twelve requests, so this waits only for the new view's
    // sections to be loaded.
    ASSERT_TRUE(settle(12));
}

TEST_F(StoreOverviewPageTest, ShownAgainItReadsOnlyWhatIsOlderThanItsRefreshInterval)
{
    open();
    ASSERT_TRUE(settle(12));
    // Hides the page, moves the clock while it is hidden and shows it again. With `letGo` the view
    // is dropped as well, so the page has to build a new one and judge the age of data that the
    // view no longer holds.
    const auto coverFor = [this](qint64 ms, bool letGo) {
        page->hide();
        if (letGo) {
            PageCoverEvent cover;
            QCoreApplication::sendEvent(page, &cover);
        }
        now = now.addMSecs(ms);
        page->show();
        QApplication::processEvents();
    };
    // Both ways must behave alike: building a new view is no reason to read fresh data again.
    for (const bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "view let go" : "view kept");
        qsizetype before = analyticsPaths().size();
        // One second short of the interval, so nothing is due yet.
        coverFor(StoreOverviewPage::refreshIntervalMs - 1000, letGo);
        ASSERT_TRUE(testing::fenceRequests(*client));
        EXPECT_EQ(analyticsPaths().size(), before) << analyticsPaths().mid(before).join(QLatin1Char(' ')).toStdString();

        before = analyticsPaths().size();
        // Nothing was read in between, so the two covers add up: the interval less 1,000 ms plus
        // 2,000 ms is one second past it, and the data is now due.
        coverFor(2000, letGo);
        ASSERT_TRUE(testing::waitUntil([&] { return analyticsPaths().size() > before; }));
        // One more request than before is enough here, because which endpoints are due depends on
        // what the cache can still answer.
        ASSERT_TRUE(settle(int(before) + 1));
        EXPECT_TRUE(analyticsPaths().mid(before).contains(QStringLiteral("stores/orders/recent")));
    }
}

TEST_F(StoreOverviewPageTest, ScreenshotsAtDeskSizes)
{
    testing::ManualAnimationClock clock; // the pictures' animations move only when told
    struct Shot {
        QSize size;
        const char *name;
    } shots[] = {{{1366, 768}, "store_overview_1366x768"}, {{1024, 700}, "store_overview_1024x700"},
                 {{899, 800}, "store_overview_899x800"}, {{480, 860}, "store_overview_480x860"}};
    open();
    ASSERT_TRUE(settle(12));
    for (const Shot &shot : shots) {
        // One page goes through all the sizes, so the layout also has to adapt while it is open.
        // The last size is below the width for two columns by a wide margin.
        page->resize(shot.size);
        QApplication::processEvents();
        clock.advanceBy(200);
        testing::saveScreenshot(page, QLatin1String(shot.name));
        // The long page once whole, to see every section.
        auto *body = page->findChild<QWidget *>(QStringLiteral("overviewBody"));
        ASSERT_NE(body, nullptr);
        testing::saveScreenshot(body, QLatin1String(shot.name) + QStringLiteral("_full"));
    }
}

TEST_F(StoreOverviewPageTest, ScreenshotsOfLoadingFailedEmptyAndPlaceholderStates)
{
    testing::ManualAnimationClock clock; // the pictures' animations move only when told
    const QSize sizes[] = {{1366, 768}, {899, 800}, {480, 860}};
    // Loading: the first frame, before any answer has come back.
    for (const QSize size : sizes) {
        open(size);
        // Lays the page out without running the event loop, which would let answers in and end the
        // loading state.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        testing::saveScreenshot(page, QStringLiteral("store_overview_loading_%1x%2").arg(size.width()).arg(size.height()));
        // Zero asks for no particular number of requests, only for every section to be loaded
        // before the page is deleted.
        ASSERT_TRUE(settle(0));
        delete page;
        // TearDown deletes `page` as well, so it must not keep the old address.
        page = nullptr;
        service.clearRequests();
    }
    // One failed section, an empty breakdown and the profit-and-loss placeholder, asked anew
    // (the repository would answer from what it keeps).
    AppSettings settings;
    settings.apiBaseUrl = service.baseUrl();
    // A new repository starts with an empty cache, and the lambda in `open` picks it up because it
    // reads the member when the view is built.
    repo = std::make_shared<StoreAnalyticsRepositoryImpl>(std::make_shared<ApiClient>(auth, settings), auth,
                                                          [this] { return now; });
    service.on(kOverviewTestGet, QStringLiteral("stores/customers/stats"),
               FakeResponse::failure(503, QStringLiteral("Customers are down")));
    service.on(kOverviewTestGet, QStringLiteral("stores/revenue/breakdown"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("by_payment_method"), QJsonArray{}}}));
    // A basis of zero without segments leaves nothing to draw as a pie, which brings up the
    // placeholder.
    service.on(kOverviewTestGet, QStringLiteral("stores/profit-and-loss"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("pie"),
                                             QJsonObject{{QStringLiteral("basis"), QStringLiteral("net_revenue")},
                                                         {QStringLiteral("basis_amount"), 0},
                                                         {QStringLiteral("segments"), QJsonArray{}}}}}));
    for (const QSize size : sizes) {
        open(size);
        // `settle` would never succeed here, since it wants the customers section loaded and that
        // one fails. The wait names the error and the sections the picture is about.
        ASSERT_TRUE(testing::waitUntil([&] {
            return page->findChild<SectionError *>() != nullptr
                && std::holds_alternative<StoreBreakdownLoaded>(view()->breakdown()->state())
                && std::holds_alternative<StoreProfitLossLoaded>(view()->profitLoss()->state())
                && std::holds_alternative<StoreStockLevelLoaded>(view()->stockLevel()->state());
        }));
        clock.advanceBy(400); // the sections' entrance, for the picture only
        const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        auto *body = page->findChild<QWidget *>(QStringLiteral("overviewBody"));
        ASSERT_NE(body, nullptr);
        testing::saveScreenshot(body, QStringLiteral("store_overview_failed_empty_placeholder_") + tag);
        delete page;
        page = nullptr;
    }
}


TEST_F(StoreOverviewPageTest, WhileAnotherPeriodIsHeldEverySectionOfItShowsLoadingNotTheOldFigures)
{
    open();
    ASSERT_TRUE(settle(12));
    // The stock section is not listed, because its figures do not depend on the period.
    const char *periodSections[] = {"overviewSummarySection", "overviewRevenueSection", "overviewBreakdownSection",
                                    "overviewProfitLossSection", "overviewOrdersSection", "overviewCustomersSection"};
    for (const char *name : periodSections)
        EXPECT_EQ(qobject_cast<SectionSkeleton *>(sectionContent(name)), nullptr) << name;

    // From here on the answers are kept back, so the loading state lasts as long as the checks
    // need it.
    service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("**"));
    const qsizetype before = analyticsPaths().size();
    view()->changePeriod(QStringLiteral("7d"));
    // The eight requests that depend on the period; once all are held, every section listed is
    // waiting for its answer.
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() >= 8; }));
    for (const char *name : periodSections)
        EXPECT_NE(qobject_cast<SectionSkeleton *>(sectionContent(name)), nullptr) << name;

    // A reload of the period shown keeps its figures in view while it runs.
    service.stopHolding();
    for (int i = 0; i < service.heldCount(); ++i)
        service.releaseHeld(i);
    ASSERT_TRUE(settle(int(before) + 8));
    for (const char *name : periodSections)
        EXPECT_EQ(qobject_cast<SectionSkeleton *>(sectionContent(name)), nullptr) << name;
    service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("**"));
    view()->pullToRefresh();
    // Read straight after the pull: the state is still the loaded one, now marked as refreshing,
    // so the old figures remain.
    const auto *refreshing = std::get_if<StoreProfitLossLoaded>(&view()->profitLoss()->state());
    ASSERT_TRUE(refreshing && refreshing->isRefreshing);
    // The card is still there and no loading block has taken its place, unlike after a change of
    // period.
    EXPECT_NE(qobject_cast<CardContainer *>(sectionContent("overviewProfitLossSection")), nullptr);
    EXPECT_EQ(qobject_cast<SectionSkeleton *>(sectionContent("overviewSummarySection")), nullptr);
    // The held answers are let go at the end too, so no request is left waiting when the fixture
    // is taken down.
    service.stopHolding();
    for (int i = 0; i < service.heldCount(); ++i)
        service.releaseHeld(i);
}

} // namespace
} // namespace zv
