/*
 * Decides from a window's start argument whether it is the customer display, and runs that role.
 * The start routine is awaited, and whatever it throws is turned into a log line and a plain error
 * page, so a failed start still leaves something on the screen.
 */
#include "core/window/customer_display_role.h"

#include "core/window/window_host.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

namespace zv {

namespace {

// Shown when the display cannot start: black, with a fixed English note for the cashier.
class CustomerDisplayErrorApp final : public QWidget {
public:
    CustomerDisplayErrorApp()
    {
        setObjectName(QStringLiteral("customerDisplayErrorPage"));
        setWindowTitle(QString());
        setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // A plain widget need not paint its own background; with this set, the black palette
        // colour below is filled in.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::black);
        setPalette(p);

        auto *text = new QLabel(QStringLiteral("Customer display failed to start.\nPlease restart the application."));
        text->setObjectName(QStringLiteral("customerDisplayErrorText"));
        text->setAlignment(Qt::AlignCenter);
        QFont font = text->font();
        font.setPixelSize(18);
        text->setFont(font);
        QPalette tp = text->palette();
        // Alpha 178 of 255 makes the white text about 70 % opaque.
        tp.setColor(QPalette::WindowText, QColor(255, 255, 255, 178));
        text->setPalette(tp);

        auto *layout = new QVBoxLayout(this);
        layout->addWidget(text, 0, Qt::AlignCenter);
        resize(1024, 600);
    }
};

} // namespace

bool isCustomerDisplayWindow(const QString &argument)
{
    if (argument.isEmpty())
        return false;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(argument.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    // A missing "type" reads as an undefined value, which equals no string, so {} gives false.
    return document.object().value(QLatin1String("type")) == QJsonValue(QStringLiteral("customer_display"));
}

QString customerDisplayWindowArgs()
{
    // Must keep the same type text that isCustomerDisplayWindow() compares with, or the new window
    // would not recognise its role.
    return QStringLiteral("{\"type\":\"customer_display\"}");
}

QCoro::Task<QWidget *> runCustomerDisplayRole(CustomerDisplayBootstrap bootstrap)
{
    std::optional<QString> failure;
    try {
        // Thrown inside the try block, so a missing start routine takes the same path to the error
        // page as one that fails.
        if (!bootstrap)
            throw std::runtime_error("the customer display is not part of this build");
        co_await bootstrap();
    } catch (const std::exception &e) {
        // Only recorded here; the page is built after the handlers, once for both kinds of
        // failure.
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure)
        co_return nullptr;
    // No portable stack trace is available here; the error itself is the one line logged.
    qWarning().noquote() << QStringLiteral("[CustomerDisplayWindow] Fatal bootstrap error: ") + *failure;
    // Created without a parent, so nothing deletes it on its own. It is registered with the host
    // before it is shown, so that show and hide requests from the creating window act on this
    // page.
    auto *page = new CustomerDisplayErrorApp;
    WindowHost::instance().setWindow(page);
    page->show();
    co_return page;
}

} // namespace zv
