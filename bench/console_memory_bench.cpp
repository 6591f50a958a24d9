// Resident memory of the console at rest on the selling screen: the console's own start-up in
// this process, against the stand-in service started as a child (its demo catalogue of 40
// products), driven like a cashier: onboarding, the demo account's sign-in, the point-of-sale
// entry, a counter's shift, then idle. Memory is read from /proc/self/smaps_rollup: the figure is
// private memory (anonymous pages plus file pages the process wrote to), which is what a shop's
// machine runs out of; the resident set is printed beside it. The limit is 70 MB of private memory. The program links nothing that the
// console does not (no test or benchmark library), so that its figure is the console's.
//
// Run it under a real X server for the figure a cashier sees (xvfb-run -s "-screen 0 1366x768x24"),
// or offscreen; `--idle-s=N` sets the rest before the reading (default 10). To see where it goes:
// ZV_BENCH_SMAPS lists the mappings, ZV_BENCH_TRIM the heap in use and free, and
// ZV_BENCH_EXIT_AT_REST ends the process at the reading, so that a heap profiler (heaptrack)
// reports what is held at rest as not freed.
#include "app/console_startup.h"
#include "core/theme/app_theme.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <malloc.h>

namespace {

int g_idleSeconds = 10;
double g_limitMb = 70.0;
QProcess *g_standIn = nullptr;

struct MemoryReading {
    double rssMb = 0, anonMb = 0, fileMb = 0, privateMb = 0;
};

// /proc/self/smaps_rollup, in MB.
MemoryReading readMemory()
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

bool waitFor(const std::function<bool()> &done, int ms)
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
void spin(int ms)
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

zv::ProductMasonryView *productView()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            for (auto *view : top->findChildren<zv::ProductMasonryView *>())
                if (view->isVisible())
                    return view;
    return nullptr;
}

// The products the selling screen's grid holds (its cards exist only for those in view).
int shownProducts()
{
    auto *view = productView();
    return view ? int(view->products().size()) : 0;
}

bool tap(QWidget *widget)
{
    if (!widget)
        return false;
    const QPointF at = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    return true;
}

void step(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "console memory bench: %s did not happen\n", what);
        std::exit(2);
    }
}

// From the first start to the selling screen with its products shown.
void driveToSellingScreen()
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

MemoryReading restingSellingScreen()
{
    spin(g_idleSeconds * 1000);
    if (qEnvironmentVariableIsSet("ZV_BENCH_SMAPS"))
        std::system(QStringLiteral("awk '/^[0-9a-f]+-[0-9a-f]+ /{name=$6} /^Rss:/{rss[name]+=$2} END{for(n in rss) if (rss[n]>40) print rss[n], n}' /proc/%1/smaps | sort -rn | head -150").arg(QCoreApplication::applicationPid()).toLocal8Bit().constData());
    if (qEnvironmentVariableIsSet("ZV_BENCH_TRIM")) {
        const MemoryReading before = readMemory();
        const struct mallinfo2 heap = mallinfo2();
        malloc_trim(0);
        std::printf("trim: %.1f -> %.1f MB; heap in use %.1f MB, free in the arenas %.1f MB\n", before.rssMb,
                    readMemory().rssMb, double(heap.uordblks) / 1048576.0, double(heap.fordblks) / 1048576.0);
    }
    const MemoryReading m = readMemory();
    std::printf("console at rest on the selling screen, %d products in the grid: private %.1f MB; resident %.1f MB "
                "(anonymous %.1f, file-backed %.1f)\n",
                shownProducts(), m.privateMb, m.rssMb, m.anonMb, m.fileMb);
    std::fflush(stdout);
    // For a heap profiler: what is still allocated now shows as not freed (the start-up trace
    // of scripts/startup-order.sh is written on this exit too).
    if (qEnvironmentVariableIsSet("ZV_BENCH_EXIT_AT_REST")) {
        g_standIn->kill();
        g_standIn->waitForFinished(5000);
        std::quick_exit(0);
    }
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle-s=", 9) == 0)
            g_idleSeconds = std::atoi(argv[i] + 9);
        else if (std::strncmp(argv[i], "--limit-mb=", 11) == 0)
            g_limitMb = std::atof(argv[i] + 11);
    }
    // Boxes, settings and the first-start pages of a new machine.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("ZV_PRINTER_DEFAULT_ADDRESS", "127.0.0.1");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zv"));
    QApplication::setApplicationName(QStringLiteral("zv-console"));

    QProcess standIn;
    g_standIn = &standIn;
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

    zv::AppTheme::apply(app, zv::AppTheme::light());
    int code = 0;
    {
        zv::ConsoleRoot root;
        auto starting = zv::startConsole(root);
        driveToSellingScreen();

        const MemoryReading m = restingSellingScreen();
        const bool ok = m.privateMb < g_limitMb;
        std::printf("private %.1f MB (limit %.0f MB), resident %.1f MB: %s\n", m.privateMb, g_limitMb, m.rssMb,
                    ok ? "ok" : "OVER");
        if (qEnvironmentVariableIsSet("ZV_BENCH_MALLOC_INFO"))
            malloc_info(0, stdout);
        code = ok ? 0 : 1;
        zv::shutDownConsole(root);
    }
    standIn.kill();
    standIn.waitForFinished(5000);
    return code;
}
