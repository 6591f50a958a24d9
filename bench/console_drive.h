#pragma once
// Driving the console's own start-up in this process like a cashier, for the benchmarks that
// measure the running console: its memory read from /proc/self/smaps_rollup, waits on the
// event loop, widgets found by name and tapped, the way from the first start to the selling
// screen, and the stand-in service started as a child.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include "core/theme/app_theme.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace zv::bench {

struct MemoryReading {
    double rssMb = 0, anonMb = 0, fileMb = 0, privateMb = 0;
};

// /proc/self/smaps_rollup, in MB.
inline MemoryReading readMemory()
{
    MemoryReading out;
    QFile file(QStringLiteral("/proc/self/smaps_rollup"));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    const QString text = QString::fromLatin1(file.readAll());
    auto field = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(name)),
                                    QRegularExpression::MultilineOption);
        const auto m = re.match(text);
        return m.hasMatch() ? m.captured(1).toDouble() / 1024.0 : 0.0;
    };
    out.rssMb = field("Rss");
    out.anonMb = field("Anonymous");
    out.fileMb = out.rssMb - out.anonMb;
    // Anonymous pages are private and dirty; what Private_Dirty holds beyond them is file pages
    // written by this process (relocated data), which no other process shares either.
    out.privateMb = out.anonMb + std::max(0.0, field("Private_Dirty") - out.anonMb);
    return out;
}

inline bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Lets the event loop sleep between events, as the console's own does.
inline void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

template <class T = QWidget> T *shown(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (top->objectName() == name)
            if (auto *self = qobject_cast<T *>(top))
                return self;
        for (T *child : top->findChildren<T *>(name))
            if (child->isVisible())
                return child;
    }
    return nullptr;
}

inline zv::ProductMasonryView *productView()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (auto *view : top->findChildren<zv::ProductMasonryView *>())
                if (view->isVisible())
                    return view;
    return nullptr;
}

// The products the selling screen's grid holds (its cards exist only for those in view).
inline int shownProducts()
{
    auto *view = productView();
    return view ? int(view->products().size()) : 0;
}

// A click as the window system gives it: from inside the running event loop, so that what the
// click lets go of (deleteLater) is freed as in the console, not kept for a loop that never runs.
inline bool tap(QWidget *widget)
{
    if (!widget)
        return false;
    QPointer<QWidget> target(widget);
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        if (target) {
            const QPointF at = QRectF(target->rect()).center();
            const QPointF global = target->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
            if (target) {
                QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(target, &release);
            }
        }
        loop.quit();
    });
    loop.exec();
    return true;
}

inline void step(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "console memory bench: %s did not happen\n", what);
        std::exit(2);
    }
}

// From the first start to the selling screen with its products shown.
inline void driveToSellingScreen()
{
    step(waitFor([] { return shown(QStringLiteral("onboardingPage")) || shown(QStringLiteral("loginPage")); }, 30000),
         "the first page");
    for (int i = 0; i < 8 && !shown(QStringLiteral("loginPage")); ++i) {
        tap(shown(QStringLiteral("onboardingAction")));
        waitFor([] { return shown(QStringLiteral("loginPage")) != nullptr; }, 1500);
    }
    step(waitFor([] { return shown(QStringLiteral("loginPage")) != nullptr; }, 20000), "the sign-in page");
    auto *identifier = shown<QLineEdit>(QStringLiteral("loginIdentifierInput"));
    step(identifier, "the identifier field");
    identifier->setText(QStringLiteral("demo@zv.local"));
    step(waitFor([] {
        auto *stores = shown<QComboBox>(QStringLiteral("storeDropdown"));
        return stores && stores->count() >= 1 && stores->currentIndex() >= 0;
    }, 20000), "the store lookup");
    auto *password = shown<QLineEdit>(QStringLiteral("loginPasswordInput"));
    step(password, "the password field");
    password->setText(qEnvironmentVariable("ZV_STAND_IN_DEMO_PASSWORD", QStringLiteral("Demo1234!")));
    tap(shown(QStringLiteral("loginButton")));
    step(waitFor([] { return shown(QStringLiteral("sellerRailEntry_1")) || shown(QStringLiteral("homeCard:/pos")); },
                 30000),
         "the seller page");
    spin(500);
    QWidget *entry = shown(QStringLiteral("sellerRailEntry_1"));
    tap(entry ? entry : shown(QStringLiteral("homeCard:/pos")));
    step(waitFor([] { return shown(QStringLiteral("shiftSetupTile0")) != nullptr; }, 30000), "the counters");
    spin(300);
    tap(shown(QStringLiteral("shiftSetupTile0")));
    step(waitFor([] { return shown(QStringLiteral("shiftSetupAction")) != nullptr; }, 30000), "the shift form");
    spin(300);
    tap(shown(QStringLiteral("shiftSetupAction")));
    step(waitFor([] { return shownProducts() >= 20; }, 60000), "the first page of products");
    // The grid's footer loads no further page until the list has been refreshed once (the
    // cashier's refresh chip); then scrolling to the end brings the second page.
    tap(shown(QStringLiteral("refresherChip")));
    spin(1500);
    // The grid loads the next page as the cashier scrolls to its end.
    step(waitFor([] {
        if (auto *view = productView()) {
            QScrollBar *bar = view->verticalScrollBar();
            for (int y = bar->value(); y <= bar->maximum(); y += 40) {
                bar->setValue(y);
                spin(16);
            }
            bar->setValue(bar->maximum());
        }
        spin(300);
        return shownProducts() >= 40;
    }, 60000) || (std::fprintf(stderr, "grid: %d products, scroll max %d, window %dx%d\n", shownProducts(),
                                 productView() ? productView()->verticalScrollBar()->maximum() : -1,
                                 productView() ? productView()->window()->width() : 0,
                                 productView() ? productView()->window()->height() : 0), false),
         "40 products in the grid");
    productView()->verticalScrollBar()->setValue(0);
}


// Starts the stand-in service as a child on free ports and points the console at it.
inline void startStandIn(QProcess &standIn)
{
    standIn.setProcessChannelMode(QProcess::MergedChannels);
    standIn.start(QStringLiteral(ZV_STAND_IN_BINARY), {QStringLiteral("--port"), QStringLiteral("0"),
                                                       QStringLiteral("--printer-port"), QStringLiteral("0")});
    QString log;
    QString baseUrl;
    step(waitFor([&] {
        log += QString::fromUtf8(standIn.readAll());
        const auto m = QRegularExpression(QStringLiteral("\\[StandIn\\] serving (\\S+)")).match(log);
        if (m.hasMatch())
            baseUrl = m.captured(1);
        return !baseUrl.isEmpty() || standIn.state() == QProcess::NotRunning;
    }, 30000) && !baseUrl.isEmpty(), "the stand-in service's start");
    qputenv("ZV_API_BASE_URL", baseUrl.toUtf8());
}

// Boxes, settings and the first-start pages of a new machine, in `home`.
inline void useNewHome(const QString &home)
{
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("ZV_PRINTER_DEFAULT_ADDRESS", "127.0.0.1");
}

// The console's names (its settings and boxes), its look, and the stand-in service it talks to.
inline void prepareConsole(QApplication &app, QProcess &standIn)
{
    QApplication::setOrganizationName(QStringLiteral("zv"));
    QApplication::setApplicationName(QStringLiteral("zv-console"));
    startStandIn(standIn);
    zv::AppTheme::apply(app, zv::AppTheme::light());
}

} // namespace zv::bench
