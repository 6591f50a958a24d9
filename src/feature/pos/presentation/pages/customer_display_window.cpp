/*
 * Runs the customer-facing display as a window steered by method calls from the selling window.
 * Start-up builds one model, wraps a shell widget around it and registers a handler with the
 * window host; after that each call goes from the host through the dispatcher into the model,
 * which the screen shares. Model and window sit in one function-local static, and the language
 * switch reaches the window through the same static. Errors thrown while a call is applied are
 * caught and logged in the handler, so one bad call does not end the display.
 */
#include "feature/pos/presentation/pages/customer_display_window.h"

#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/window/window_host.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/presentation/pages/customer_display_screen.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace zv {

namespace {

const QString kCustomerDisplayWindowTag = QStringLiteral("[CustomerDisplayWindow] ");

// Gives three different errors for no argument, text that does not parse, and valid JSON of
// another shape: "[1]" parses but is still refused, while "{}" passes as an empty object. Callers
// decode inside the argument list of the model call, so a throw comes before the model is entered.
QJsonObject decodePayload(const std::optional<QString> &argument)
{
    if (!argument)
        throw std::runtime_error("the call carries no argument");
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(argument->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(
            QString(QStringLiteral("the argument is not JSON: ") + error.errorString()).toStdString());
    if (!doc.isObject())
        throw std::runtime_error("the argument is not a JSON object");
    return doc.object();
}

// Names the model's state for the screenshot file. The payment status is looked at before the
// items, so a paid sale is "paid" even with an empty cart. A status that is neither paid nor
// showingQr counts as "cash" with items in the cart and falls through to "idle" without them.
QString stateName(const CustomerDisplayControllerImpl &model)
{
    if (const auto status = model.paymentStatus()) {
        if (*status == CustomerDisplayPaymentStatus::paid)
            return QStringLiteral("paid");
        if (*status == CustomerDisplayPaymentStatus::showingQr)
            return QStringLiteral("khqr");
        if (!model.items().isEmpty())
            return QStringLiteral("cash");
    }
    return model.items().isEmpty() ? QStringLiteral("idle") : QStringLiteral("cart");
}

// The whole window takes every press and does nothing with it: the display has no controls.
class CustomerDisplayShell final : public QWidget {
public:
    explicit CustomerDisplayShell(std::shared_ptr<CustomerDisplayControllerImpl> model) : m_model(std::move(model))
    {
        setObjectName(QStringLiteral("customerDisplayShell"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CustomerDisplayScreen(m_model, this));
        const QString shots = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            // Each state is saved once its animations have settled.
            m_shotTimer.setSingleShot(true);
            m_shotTimer.setInterval(1200);
            connect(&m_shotTimer, &QTimer::timeout, this, [this, shots] {
                QDir().mkpath(shots);
                // The name holds state and size, as in display_window_cart_1024x600.png, so a
                // later picture of the same state at the same size replaces the earlier one.
                const QString file = QDir(shots).filePath(QStringLiteral("display_window_") + stateName(*m_model) + u'_'
                                                         + QString::number(width()) + u'x' + QString::number(height())
                                                         + QStringLiteral(".png"));
                grab().save(file);
            });
            // Starting a running timer restarts it: a burst of changes gives one picture, 1200 ms
            // after the last of them.
            connect(m_model.get(), &CustomerDisplayControllerImpl::changed, &m_shotTimer, qOverload<>(&QTimer::start));
            // The first state is pictured too, without waiting for a change.
            m_shotTimer.start();
        }
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::shared_ptr<CustomerDisplayControllerImpl> m_model;
    QTimer m_shotTimer;
};

// Members are destroyed in reverse order, so the window goes before this reference to its model.
struct DisplayWindowState {
    std::shared_ptr<CustomerDisplayControllerImpl> model;
    std::unique_ptr<QWidget> window;
};

DisplayWindowState &displayWindow()
{
    static DisplayWindowState state;
    return state;
}

} // namespace

void handleCustomerDisplayMethodCall(std::optional<QString> argument, CustomerDisplayControllerImpl &model,
                                     const QString &method)
{
    if (method == u"updateCart") {
        model.updateFromJson(decodePayload(argument));
    } else if (method == u"updateCurrencySettings") {
        model.updateCurrencySettings(CurrencySettingsEntity::fromJson(decodePayload(argument)));
    } else if (method == u"showQr") {
        model.showQrFromJson(decodePayload(argument));
    } else if (method == u"showCash") {
        model.showCashFromJson(decodePayload(argument));
    } else if (method == u"paymentSuccess") {
        model.markPaymentSuccess();
    } else if (method == u"holdPaymentSuccess") {
        // Exactly "1" means true; a missing argument or any other text means false.
        model.holdPaymentSuccess(argument.value_or(QString()) == u"1");
    } else if (method == u"clearPayment") {
        model.clearPayment();
    } else if (method == u"clearCart") {
        model.clear();
    } else if (method == u"setLanguage") {
        // The selling window's language: texts and money read as the cashier's do.
        const QString code = argument.value_or(QString()).trimmed();
        if (!Translator::supportedLanguages().contains(code))
            throw std::runtime_error("the language is not one of the console's");
        // Setting the language already in use is skipped, which saves a needless round of events
        // and repaints.
        if (code != Translator::instance().language()) {
            Translator::instance().setLanguage(code);
            // Null until start-up has built the window and again after it was destroyed at quit;
            // the language itself is still switched then.
            if (QWidget *window = customerDisplayWindowWidget()) {
                window->setWindowTitle(t("pos.customer_display.title"));
                // sendEvent delivers before it returns, so the event can live on the stack.
                QEvent change(QEvent::LanguageChange);
                QCoreApplication::sendEvent(window, &change);
                // Repaints every nested widget, so text translated at paint time also changes
                // where no property was set.
                for (QWidget *view : window->findChildren<QWidget *>())
                    view->update();
            }
        }
    } else if (method == u"window_close" || method == u"window_hide") {
        // Only hidden: the selling window shows it again with its state.
        WindowHost::instance().hideSelf();
    }
}

// The order matters: translations and language come before the window because its title is
// translated while it is built, and the theme is applied before the first widget exists.
QCoro::Task<> runCustomerDisplayWindow()
{
    Translator::instance().loadOnDemand();
    LocaleService::instance().init();
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        AppTheme::apply(*app, AppTheme::light());

    auto &state = displayWindow();
    state.model = std::make_shared<CustomerDisplayControllerImpl>();
    state.window = makeCustomerDisplayWindow(state.model);

    auto &host = WindowHost::instance();
    // The host gets a plain pointer; ownership stays with the static state.
    host.setWindow(state.window.get());
    // A weak pointer keeps the registered handler from prolonging the model's life; the handler
    // locks it for the length of one call.
    std::weak_ptr<CustomerDisplayControllerImpl> weakModel = state.model;
    host.registerHandler([weakModel](QString method, std::optional<QString> argument) -> QCoro::Task<> {
        const auto model = weakModel.lock();
        if (!model)
            co_return;
        try {
            handleCustomerDisplayMethodCall(std::move(argument), *model, method);
        } catch (const std::exception &e) {
            // No portable stack trace is available; the error is what is logged.
            qDebug().noquote() << kCustomerDisplayWindowTag + QStringLiteral("IPC handler error: ") + QString::fromUtf8(e.what());
        }
    });
    // Its widgets go before the application does.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { displayWindow().window.reset(); });
    // Shown last, when the model, the window and the call handler are in place.
    host.showSelf();
    co_return;
}

std::unique_ptr<QWidget> makeCustomerDisplayWindow(std::shared_ptr<CustomerDisplayControllerImpl> model)
{
    auto window = std::make_unique<CustomerDisplayShell>(std::move(model));
    window->setWindowTitle(t("pos.customer_display.title"));
    // The cashier's scanner types into the focused window: showing the display must leave the
    // selling window active, and no click on the display may take the keyboard either.
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    // Set before the first show, since changing window flags hides a window that is already
    // visible.
    window->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    window->setFocusPolicy(Qt::NoFocus);
    window->resize(1024, 600);
    return window;
}

// The caller does not own the result and must allow for null.
QWidget *customerDisplayWindowWidget()
{
    return displayWindow().window.get();
}

} // namespace zv
