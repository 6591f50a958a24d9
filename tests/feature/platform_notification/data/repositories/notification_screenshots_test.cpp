#include "../../notification_fixture.h"

#include "feature/platform_notification/data/repositories/platform_notification_repository_impl.h"
#include "feature/platform_notification/presentation/cubit/history_cubit.h"
#include "feature/platform_notification/presentation/cubit/send_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/history_detail_page.h"
#include "feature/platform_notification/presentation/pages/notification_hub_page.h"
#include "feature/platform_notification/presentation/pages/template_editor_page.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/custom_buttons.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

namespace zv {
namespace {

// Pictures of the announcement pages over the stand-in (only with ZV_SCREENSHOT_DIR set).
class NotificationScreenshots : public testing::NotificationServiceFixture {
protected:
    // GTEST_SKIP returns from here, so a skipped run never reaches the base SetUp that starts the
    // service. gtest still calls TearDown, which copes because resetting the empty client and auth
    // pointers does nothing.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // Routes go in before the base SetUp starts the service, so they are in place for the
        // first request.
        standin::installRoutes(service);
        NotificationServiceFixture::SetUp();
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        standin::recordIssuedToken(QStringLiteral("admin-notification-shots"), QStringLiteral("admin"), user);
        signInAs(QStringLiteral("admin-notification-shots"), user);
        services.repository = std::make_shared<PlatformNotificationRepositoryImpl>(client);
        // The capture copies the shared pointer, so whichever timer a page creates writes to the
        // same state that the test fires through `timer`.
        services.estimateTimer = [t = timer] { return std::make_unique<testing::ManualEstimateTimer>(t); };
    }
    // Waits until the pictures on `page` stand still, then saves it.
    void shoot(QWidget *page, const QString &name)
    {
        // The result is not asserted: if the pictures don't settle within the limit, the shot is
        // taken anyway. Hidden images are passed over, since one on a tab out of view need not
        // finish loading.
        testing::waitUntil([&] {
            for (AppNetworkImage *image : page->findChildren<AppNetworkImage *>())
                if (image->isVisible() && (image->phase() == AppNetworkImage::Phase::loading || image->isFading()))
                    return false;
            return true;
        }, 10000);
        testing::spinFor(50);
        // Saves the whole host, not just `page`; `page` only tells which images to wait for.
        EXPECT_FALSE(testing::saveScreenshot(&harness->host, name).isEmpty());
    }
    QWidget *top() const { return harness->navigator->currentPage(); }

    // Declared before `harness`, so it is destroyed after it and outlives the pages that the
    // harness holds.
    std::shared_ptr<testing::ManualEstimateTimer::Shared> timer = std::make_shared<testing::ManualEstimateTimer::Shared>();
    NotificationPageServices services;
    std::unique_ptr<testing::NotificationNavigatorHarness> harness;
};

TEST_F(NotificationScreenshots, HubDetailComposeAndEditor)
{
    // The size ends up in the file name: the first pass gives "_1366x768", so its first picture is
    // named "hub_templates_1366x768".
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        harness = std::make_unique<testing::NotificationNavigatorHarness>();
        harness->host.resize(size);
        auto *hub = new NotificationHubPage(services);
        harness->push(hub);
        ASSERT_TRUE(testing::waitUntil([&] { return hub->templateCubit()->state().status == ViewStatus::success; }));
        shoot(hub, QStringLiteral("hub_templates") + suffix);

        hub->tabBar()->setCurrentIndex(1);
        // historyCubit() is tested for null first, because the hub may not have one until the
        // history tab has been opened.
        ASSERT_TRUE(testing::waitUntil([&] { return hub->historyCubit() && hub->historyCubit()->state().status == ViewStatus::success; }));
        shoot(hub, QStringLiteral("hub_history") + suffix);

        // Takes the third card found, despite the variable's name. value() gives a null pointer
        // when there are fewer than three, which the assertion below catches before the click.
        QWidget *first = hub->findChildren<QWidget *>(QStringLiteral("hubHistoryCard")).value(2);
        ASSERT_NE(first, nullptr);
        QTest::mouseClick(first, Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<HistoryDetailPage *>(top()) != nullptr; }));
        shoot(top(), QStringLiteral("detail") + suffix);
        // Back to the hub, whose action button is clicked next.
        harness->navigator->pop();

        QTest::mouseClick(hub->actionButton(), Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<ComposeSendPage *>(top()) != nullptr; }));
        auto *compose = qobject_cast<ComposeSendPage *>(top());
        testing::typeText(compose->findChild<QLineEdit *>(QStringLiteral("composeTitleKm")), QStringLiteral("បញ្ចុះតម្លៃ ៣០%"));
        compose->findChild<QPlainTextEdit *>(QStringLiteral("composeMessageKm"))->setPlainText(QStringLiteral("សម្រាប់អតិថិជននៅកំពត និងតាកែវ"));
        QTest::mouseClick(compose->findChild<QAbstractButton *>(QStringLiteral("target_both")), Qt::LeftButton);
        QTest::mouseClick(compose->findChild<QAbstractButton *>(QStringLiteral("composeFiltersToggle")), Qt::LeftButton);
        QTest::mouseClick(compose->findChild<QAbstractButton *>(QStringLiteral("chip_Kampot")), Qt::LeftButton);
        // Fired after the title, message, target and province are set, so one estimate covers the
        // finished form. No real delay is waited for.
        testing::fireEstimate(*timer);
        ASSERT_TRUE(testing::waitUntil([&] { return compose->sendCubit()->state().estimate.has_value(); }));
        shoot(compose, QStringLiteral("compose") + suffix);
        harness->navigator->pop();

        // The template cards are on the first tab, and the history tab is still selected from the
        // earlier step.
        hub->tabBar()->setCurrentIndex(0);
        QWidget *card = hub->findChildren<QWidget *>(QStringLiteral("hubTemplateCard")).value(0);
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<TemplateEditorPage *>(top()) != nullptr; }));
        shoot(top(), QStringLiteral("editor") + suffix);
        // Closes this pass's pages and host before the next harness is built; plain assignment
        // would build the new one first. After the last pass it also means the pages are gone
        // before TearDown releases the client.
        harness.reset();
    }
}

} // namespace
} // namespace zv
