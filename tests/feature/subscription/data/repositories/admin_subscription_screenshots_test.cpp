#include "../../subscription_fixture.h"

#include "core/routing/navigator.h"
#include "feature/subscription/data/repositories/admin_subscription_repository_impl.h"
#include "feature/subscription/presentation/cubit/admin_subscription_dashboard_cubit.h"
#include "feature/subscription/presentation/pages/admin_subscription_dashboard_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace zv {
namespace {

// Pictures of the administrators' dashboard over the stand-in (only with ZV_SCREENSHOT_DIR set).
class AdminSubscriptionScreenshots : public testing::SubscriptionServiceFixture {
protected:
    void SetUp() override
    {
        // The check comes first, so that a run without the variable installs no routes and signs
        // nobody in.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        SubscriptionServiceFixture::SetUp();
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("67b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sophea")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        standin::recordIssuedToken(QStringLiteral("admin-shots"), QStringLiteral("admin"), user);
        signInAs(QStringLiteral("admin-shots"), user);
        // The builder yields an empty widget for the root route; the dashboard itself is passed in
        // through pushPage and does not depend on the route name.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        root = std::make_unique<QCoro::Task<QVariant>>(navigator->push(QStringLiteral("/")));
        host.show();
    }
    void TearDown() override
    {
        // Done before the base TearDown, while the stacked widget the navigator points to still
        // exists.
        navigator.reset();
        SubscriptionServiceFixture::TearDown();
    }
    // Finds an open popup by type and object name among the top-level windows and gives nullptr
    // while there is none, which suits polling. Hidden widgets are passed over, so a popup closed
    // in the first pass is not mistaken for the new one in the second.
    template <class T> static T *top(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
                return t;
        return nullptr;
    }

    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    // The root push is started in SetUp without being awaited, and its task is held here for as
    // long as the fixture lives.
    std::unique_ptr<QCoro::Task<QVariant>> root;
    QList<std::shared_ptr<QCoro::Task<QVariant>>> pushes;
};

TEST_F(AdminSubscriptionScreenshots, DashboardAnnouncementAndRejectDialog)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        AdminSubscriptionDashboardServices services;
        services.repository = std::make_shared<AdminSubscriptionRepositoryImpl>(client);
        auto *page = new AdminSubscriptionDashboardPage(services);
        pushes.append(std::make_shared<QCoro::Task<QVariant>>(navigator->pushPage(page, RouteSettings{QStringLiteral("/x"), {}})));
        // Two conditions are needed: 20 rows show that the first page of the list has arrived, and
        // isLoading must be false so that the picture does not show a loading state.
        ASSERT_TRUE(testing::waitUntil([&] { return page->cubit()->state().rows().size() == 20 && !page->cubit()->state().isLoading(); }));
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshot(&host, QStringLiteral("subscriptions_admin_dashboard") + suffix).isEmpty());

        // The button is looked up as a plain QWidget, which has no click member, so the call goes
        // through the meta-object by name.
        QMetaObject::invokeMethod(page->findChild<QWidget *>(QStringLiteral("adminAnnouncementButton")), "click");
        BottomSheet *sheet = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = top<BottomSheet>("adminBroadcastSheet")); }));
        sheet->findChild<QPushButton *>(QStringLiteral("adminAudience_pro"))->click();
        // The title mixes Latin and Khmer text, so the picture shows how both scripts are drawn in
        // one field.
        sheet->findChild<QLineEdit *>(QStringLiteral("adminBroadcastTitleField"))->setText(QStringLiteral("New banner slots · ស្លាកថ្មី"));
        sheet->findChild<QPlainTextEdit *>(QStringLiteral("adminBroadcastMessageField"))
            ->setPlainText(QStringLiteral("Pro stores can now book three home banners each month."));
        testing::spinFor(300);
        EXPECT_FALSE(testing::saveScreenshotWithPopup(&host, sheet, QStringLiteral("subscriptions_admin_announcement") + suffix).isEmpty());
        // The sheet is closed without sending, so the announcement typed above exists only in the
        // picture. The spin gives the window time to disappear before the next popup is sought.
        sheet->reject();
        testing::spinFor(100);

        // Several pending payments may each have a reject button under the same object name; the
        // first one found is used.
        page->findChildren<QPushButton *>(QStringLiteral("adminRejectInvoice")).value(0)->click();
        QDialog *dialog = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = top<QDialog>("confirmAction")); }));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("confirmActionReason"))->setPlainText(QStringLiteral("Transfer not received"));
        testing::spinFor(200);
        EXPECT_FALSE(testing::saveScreenshotWithPopup(&host, dialog, QStringLiteral("subscriptions_admin_reject") + suffix).isEmpty());
        // Dismissing the dialog leaves the rejection unconfirmed, so the second pass can open it
        // again from a freshly built page.
        dialog->reject();
        navigator->pop();
        testing::spinFor(50);
    }
}

} // namespace
} // namespace zv
