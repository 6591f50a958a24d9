/*
 * Follows a socket notification from a NotificationService through the toast presenter to the main
 * window's overlay, then from the toast's action button back to the navigator. The window owns the
 * navigator and the service only gets a pointer to it, so the click is judged by the route the
 * window itself ends up on.
 */
#include "shared/widgets/notification_toast_presenter.h"

#include "core/window/main_window.h"
#include "shared/widgets/app_message.h"
#include "core/services/translator.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Gives whatever route is asked for a bare label, so a push works without building a real page.
QWidget *anyRoute(const RouteSettings &settings)
{
    return new QLabel(settings.name);
}

TEST(NotificationToastPresenter, ShowsAnInfoToastInTheMainWindowWhoseViewButtonOpensTheNamedPage)
{
    // The button is compared by its visible text, so the translator is loaded before any toast
    // exists.
    Translator::instance().load();
    MainWindow window(anyRoute, QStringLiteral("/"));
    window.navigator().push(QStringLiteral("/"));
    window.show();
    NotificationService service(nullptr, appMessageNotificationPresenter());
    service.setNavigator(&window.navigator());

    const QJsonObject message = QJsonDocument::fromJson(
        R"({"type":"notification","message":"Sale S-4 paid","screen":"pos_sale_detail","sale_id":"s-4"})").object();
    // The toast is looked up right afterwards, so the service's task must have finished first.
    testing::await(service.showSocketNotification(QStringLiteral("Sale S-4 paid"), QStringLiteral("pos"), message,
                                                  QStringLiteral("ZV Store")));

    const QList<QWidget *> toasts = AppMessageOverlay::of(window.overlayAnchor())->toasts();
    ASSERT_EQ(toasts.size(), 1);
    QWidget *toast = toasts.first();
    EXPECT_EQ(toast->property("messageType").toString(), QStringLiteral("info"));
    EXPECT_EQ(toast->property("durationMs").toInt(), 4000);
    EXPECT_EQ(toast->findChild<QLabel *>(QStringLiteral("appMessageTitle"))->text(), QStringLiteral("ZV Store"));
    EXPECT_EQ(toast->findChild<QLabel *>(QStringLiteral("appMessageText"))->text(), QStringLiteral("Sale S-4 paid"));
    auto *view = toast->findChild<QPushButton *>(QStringLiteral("appMessageAction"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text(), QStringLiteral("View"));

    // The message's screen pos_sale_detail becomes the route /pos-sale-detail, and its sale_id
    // arrives as the argument saleId.
    QTest::mouseClick(view, Qt::LeftButton);
    EXPECT_EQ(window.navigator().currentRoute().name, QStringLiteral("/pos-sale-detail"));
    EXPECT_EQ(window.navigator().currentRoute().arguments.toMap().value(QStringLiteral("saleId")),
              QStringLiteral("s-4"));
}

} // namespace
} // namespace zv
