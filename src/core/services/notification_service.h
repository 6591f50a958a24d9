#pragma once

#include "core/routing/navigator.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace zv {

class BoxStore;
class StringBox;

// What a notification toast shows; the presenter turns it into the window's toast.
struct NotificationToast {
    QString title; // empty: no title
    QString message;
    QString actionLabel;
    int durationMs = 4000;
    std::function<void()> onAction;
};

// Shows a toast over the window of `context` (a page of the navigator).
using NotificationToastPresenter = std::function<void(QWidget *context, const NotificationToast &toast)>;

// Route names a notification tap opens. Arguments are maps: "orderId"; "saleId" and, when
// known, "receiptNumber"; "productId" when known.
namespace NotificationRoutes {
inline constexpr char orderDetail[] = "/order-detail";
inline constexpr char posSaleDetail[] = "/pos-sale-detail";
inline constexpr char stockIn[] = "/stock-in";
} // namespace NotificationRoutes

// Turns a notification from the notification socket into an in-app toast with a "View"
// action and a missed-notification record, and routes a tap on one through the application's
// navigator. The console raises no system notification, and the desktop needs neither
// notification channels nor a permission, so preparing the desktop layer does nothing beyond
// accepting taps. Every failure inside is swallowed.
class NotificationService final : public QObject {
    Q_OBJECT
public:
    static constexpr char missedBoxName[] = "missed_notifications_v1";
    static constexpr int toastDurationMs = 4000;

    using Clock = std::function<qint64()>; // milliseconds since 1970-01-01

    // `boxes` may be null: then nothing is recorded. Without a presenter no toast is shown.
    explicit NotificationService(std::shared_ptr<BoxStore> boxes, NotificationToastPresenter presenter = {},
                                 Clock clock = {}, QObject *parent = nullptr);
    ~NotificationService() override;

    // The application's navigator: where toasts are shown and taps navigate. Until one is
    // set, no toast is shown (the record is still stored) and taps do nothing.
    void setNavigator(Navigator *navigator);
    Navigator *navigator() const { return m_navigator; }

    // Once only: opens the missed box and prepares the desktop layer.
    QCoro::Task<> init();
    bool isInitialised() const { return m_initialised; }
    // Called for every signed-in user; has no effect.
    QCoro::Task<> loginUser(const QString &userId);
    // A second call while one runs returns at once.
    QCoro::Task<> promptForPermissionAfterMount();

    QCoro::Task<> showSocketNotification(QString message, QString channel, QJsonObject routingData, QString title);
    // Shows the toast (when there is a navigator), then stores the missed record.
    QCoro::Task<> showDesktopNotification(QString message, QString channel, QJsonObject routingData, QString title);
    // Puts the whole message, as JSON text, under the storing time in milliseconds.
    QCoro::Task<> storeMissedNotification(QJsonObject routingData);

    // Opens the page that the routing data's "screen" names (see NotificationRoutes);
    // "home" pops to the first page. Fields that are not text, or a missing id, do nothing.
    void handleNotificationTap(const QJsonObject &routingData);
    // The desktop layer's tap callback: the payload is the notification message as JSON.
    void handleDesktopNotificationTap(const QString &payload);

    std::shared_ptr<StringBox> missedBox() const { return m_missedBox; }

private:
    void initMissedStoreIfNeeded();
    void route(const QJsonObject &routingData);
    void showInAppBanner(const QString &message, const QJsonObject &routingData, const QString &title);
    QCoro::Task<> requestDesktopPermission();

    std::shared_ptr<BoxStore> m_boxes;
    NotificationToastPresenter m_presenter;
    Clock m_clock;
    QPointer<Navigator> m_navigator;
    std::shared_ptr<StringBox> m_missedBox;
    bool m_initialised = false;
    bool m_permissionPromptRunning = false;
};

} // namespace zv
