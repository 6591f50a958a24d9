/*
 * Shows incoming notifications as in-app toasts, keeps their routing data in a local box and opens
 * the matching page on a tap. A socket message goes to the toast first and to storage second,
 * whether or not a toast could appear. Taps on a toast and on a desktop notification meet in one
 * routing step, which picks a page from the "screen" field. Toasts and routing need a navigator to
 * be set first; the box is opened by init() or, failing that, by the first store.
 */
#include "core/services/notification_service.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonDocument>
#include <QVariantMap>

#include <exception>

namespace zv {

namespace {

// A routing field: absent, text, or of another kind (which spoils the whole tap).
struct Field {
    bool present = false;
    // Stays true for an absent field, so an optional field needs only this check, while a required
    // one needs both flags.
    bool valid = true;
    QString text;
};

// Null counts as absent. The text "7" gives present and valid, but the number 7 gives present and
// not valid, since ids are not converted from numbers.
Field fieldOf(const QJsonObject &data, const char *key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return {true, false, {}};
    return {true, true, value.toString()};
}

} // namespace

NotificationService::NotificationService(std::shared_ptr<BoxStore> boxes, NotificationToastPresenter presenter,
                                         Clock clock, QObject *parent)
    : QObject(parent), m_boxes(std::move(boxes)), m_presenter(std::move(presenter)), m_clock(std::move(clock))
{
    // An empty clock would throw when called; the fallback gives milliseconds since the epoch, the
    // unit of the box keys.
    if (!m_clock)
        m_clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

NotificationService::~NotificationService() = default;

void NotificationService::setNavigator(Navigator *navigator)
{
    // With a null navigator no toast is shown and taps do nothing, while notifications are still
    // stored.
    m_navigator = navigator;
}

QCoro::Task<> NotificationService::init()
{
    if (m_initialised)
        co_return;
    // A failure here is only logged and leaves the box unset, so storing a notification tries to
    // open it again.
    initMissedStoreIfNeeded();
    // Taps reach handleDesktopNotificationTap; the desktop has no channels to create.
    co_await requestDesktopPermission();
    m_initialised = true;
}

QCoro::Task<> NotificationService::loginUser(const QString &userId)
{
    Q_UNUSED(userId)
    co_return;
}

QCoro::Task<> NotificationService::promptForPermissionAfterMount()
{
    // Blocks overlapping prompts only; once one has finished, a later call runs again.
    if (m_permissionPromptRunning)
        co_return;
    m_permissionPromptRunning = true;
    co_await requestDesktopPermission();
    m_permissionPromptRunning = false;
}

QCoro::Task<> NotificationService::requestDesktopPermission()
{
    // Desktop notification layers ask for no permission.
    co_return;
}

QCoro::Task<> NotificationService::showSocketNotification(QString message, QString channel, QJsonObject routingData,
                                                          QString title)
{
    co_await showDesktopNotification(std::move(message), std::move(channel), std::move(routingData), std::move(title));
}

QCoro::Task<> NotificationService::showDesktopNotification(QString message, QString channel, QJsonObject routingData,
                                                           QString title)
{
    Q_UNUSED(channel)
    try {
        // Caught here so that a failing toast does not keep the notification from being stored
        // below.
        showInAppBanner(message, routingData, title);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[NotificationService] toast failed:" << e.what();
    }
    co_await storeMissedNotification(std::move(routingData));
}

void NotificationService::showInAppBanner(const QString &message, const QJsonObject &routingData,
                                          const QString &title)
{
    // The toast needs a page to appear on, so without a current page or a presenter it is skipped
    // silently.
    QWidget *context = m_navigator ? m_navigator->currentPage() : nullptr;
    if (!context || !m_presenter)
        return;
    NotificationToast toast;
    toast.title = title.trimmed();
    toast.message = message;
    toast.actionLabel = t("notification_toast.view");
    toast.durationMs = toastDurationMs;
    // The toast may outlive the service, so the action holds a guarded pointer and its own copy of
    // the routing data. Clicking after the service is gone does nothing.
    toast.onAction = [self = QPointer<NotificationService>(this), routingData] {
        if (self)
            self->handleNotificationTap(routingData);
    };
    m_presenter(context, toast);
}

void NotificationService::initMissedStoreIfNeeded()
{
    // Does nothing once the box is open, so it can be called before each store.
    if (m_missedBox || !m_boxes)
        return;
    try {
        m_missedBox = m_boxes->openStringBox(QString::fromLatin1(missedBoxName));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[NotificationService] missed-notification box unavailable:" << e.what();
    }
}

QCoro::Task<> NotificationService::storeMissedNotification(QJsonObject routingData)
{
    try {
        initMissedStoreIfNeeded();
        if (!m_missedBox)
            co_return;
        // Keys are the storing time; a later notification within the same millisecond takes
        // the next free one instead of replacing the earlier record.
        qint64 at = m_clock();
        // With keys 1000 and 1001 taken and the clock at 1000, the record goes under 1002.
        while (m_missedBox->contains(QString::number(at)))
            ++at;
        // Only the routing data is kept, as compact JSON; the title and message are not.
        m_missedBox->put(QString::number(at),
                         QString::fromUtf8(QJsonDocument(routingData).toJson(QJsonDocument::Compact)));
    } catch (const std::exception &e) {
        qWarning().noquote() << "[NotificationService] could not store a missed notification:" << e.what();
    }
}

// Stops exceptions from navigation here, so they do not reach the toast's click handler or the
// desktop tap.
void NotificationService::handleNotificationTap(const QJsonObject &routingData)
{
    try {
        route(routingData);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[NotificationService] tap could not be routed:" << e.what();
    }
}

// Maps "screen" to a page. Every required field is checked before anything is pushed, so a bad tap
// leaves the current page as it is. An unknown screen name matches no branch and is ignored.
void NotificationService::route(const QJsonObject &routingData)
{
    const Field screen = fieldOf(routingData, "screen");
    if (!screen.present || !screen.valid || !m_navigator)
        return;
    Navigator *navigator = m_navigator;

    // Both names open the same page. An "order_id" of "42" is passed on as orderId "42"; a missing
    // one or the number 42 ends the tap.
    if (screen.text == u"order_detail" || screen.text == u"store_order_detail") {
        const Field orderId = fieldOf(routingData, "order_id");
        if (!orderId.present || !orderId.valid)
            return;
        navigator->push(QString::fromLatin1(NotificationRoutes::orderDetail),
                        QVariantMap{{QStringLiteral("orderId"), orderId.text}});
    } else if (screen.text == u"pos_sale_detail") {
        const Field saleId = fieldOf(routingData, "sale_id");
        const Field receipt = fieldOf(routingData, "receipt_number");
        // The receipt number may be absent, and is then left out of the arguments, but one of the
        // wrong kind cancels the tap.
        if (!saleId.present || !saleId.valid || !receipt.valid)
            return;
        QVariantMap arguments{{QStringLiteral("saleId"), saleId.text}};
        if (receipt.present)
            arguments.insert(QStringLiteral("receiptNumber"), receipt.text);
        navigator->push(QString::fromLatin1(NotificationRoutes::posSaleDetail), arguments);
    } else if (screen.text == u"stock_in") {
        const Field productId = fieldOf(routingData, "product_id");
        // Without a product id the page opens with no arguments; only an id that is not text stops
        // it.
        if (!productId.valid)
            return;
        QVariantMap arguments;
        if (productId.present)
            arguments.insert(QStringLiteral("productId"), productId.text);
        navigator->push(QString::fromLatin1(NotificationRoutes::stockIn), arguments);
    } else if (screen.text == u"home") {
        // The predicate accepts no route, so it never asks for the popping to stop early.
        navigator->popUntil([](const RouteSettings &) { return false; });
    }
}

void NotificationService::handleDesktopNotificationTap(const QString &payload)
{
    const QString trimmed = payload.trimmed();
    if (trimmed.isEmpty())
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8());
    // Text that is not JSON gives a null document, and an array such as [1] is not an object, so
    // both are ignored.
    if (doc.isObject())
        handleNotificationTap(doc.object());
}

} // namespace zv
