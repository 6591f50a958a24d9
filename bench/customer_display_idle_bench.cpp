// CPU time of the customer display at rest: the built console started as the display window
// (its own process, over the window host's channel, as the selling window starts it), its
// process CPU time (user and system, every thread) read from /proc/<pid>/stat over a window of
// wall time and given per 30 s. On "Welcome!": shown, hidden by "window_hide", and covered by
// another window (on X11 only; this process shows a window over it). Then each state that waits
// on the customer: a cart shown, a cash payment waiting, a KHQR code waiting. Last, the
// console's own side of that wait: this process showing the KHQR dialog inside its window,
// polling a loopback service that keeps the payment pending, over the selling screen's top bar
// and its clock.
//
// The figure is real only under an X server: run it as
//   xvfb-run -a -s "-screen 0 1366x768x24" build/ci/bench/customer_display_idle_bench
// Offscreen, nothing reaches a screen and the figure is the painting alone. `--window-s=N`
// sets the window (default 30). The limit is 0.3 s per 30 s in every state shown.
#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/services/app_settings.h"
#include "core/services/auth_service.h"
#include "core/services/pos_shift_entity.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/window/customer_display_role.h"
#include "core/window/window_host.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "feature/pos/presentation/cubit/bakong_cubit.h"
#include "feature/pos/presentation/cubit/cart_cubit.h"
#include "feature/pos/presentation/cubit/payment_cubit.h"
#include "feature/pos/presentation/widgets/bakong_payment_dialog.h"
#include "feature/pos/presentation/widgets/pos_top_bar.h"
#include "shared/widgets/sheet_host.h"
#include "support/fake_service.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <unistd.h>

namespace {

std::shared_ptr<zv::WindowController> g_display;
int g_windowSeconds = 30;
double g_shownPer30 = -1;
// The worst of the states shown with something on them.
double g_worstRestingPer30 = -1;

void idleSpin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// User and system time of the process, in seconds.
double processCpuSeconds(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

bool call(const QString &method, std::optional<QString> argument = std::nullopt)
{
    bool done = false;
    bool ok = true;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await g_display->call(method, argument);
        } catch (const std::exception &) {
            ok = false;
        }
        done = true;
        loop.quit();
    };
    auto task = run();
    if (!done)
        loop.exec();
    return ok;
}

double cpuPer30s()
{
    const qint64 pid = g_display->processId();
    const double before = processCpuSeconds(pid);
    QElapsedTimer wall;
    wall.start();
    idleSpin(g_windowSeconds * 1000);
    const double used = processCpuSeconds(pid) - before;
    return used * 30000.0 / double(wall.elapsed());
}

void report(benchmark::State &state, const char *what, double per30, const char *who = "customer display")
{
    state.counters["cpu_s_per_30s"] = per30;
    std::printf("%s, %s: %.2f s of CPU per 30 s (%.1f %% of a core)\n", who, what, per30, per30 / 30 * 100);
}

void WelcomeShown(benchmark::State &state)
{
    for (auto _ : state) {
        g_shownPer30 = cpuPer30s();
        report(state, "welcome view shown", g_shownPer30);
    }
}
BENCHMARK(WelcomeShown)->Iterations(1)->Unit(benchmark::kSecond);

void WelcomeCovered(benchmark::State &state)
{
    for (auto _ : state) {
        // A window mapped later lies above the display (no window manager under Xvfb).
        QWidget cover;
        cover.setWindowFlag(Qt::X11BypassWindowManagerHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        cover.setGeometry(screen);
        cover.show();
        idleSpin(1000);
        report(state, "covered by another window", cpuPer30s());
    }
}
BENCHMARK(WelcomeCovered)->Iterations(1)->Unit(benchmark::kSecond);

void WelcomeHidden(benchmark::State &state)
{
    for (auto _ : state) {
        call(QStringLiteral("window_hide"));
        idleSpin(1000);
        report(state, "hidden", cpuPer30s());
        g_display->show();
    }
}
BENCHMARK(WelcomeHidden)->Iterations(1)->Unit(benchmark::kSecond);

// A cart of three lines, Khmer and Latin names, as the selling window sends it.
const QString kCart = QStringLiteral(
    R"({"items":[{"name":"កាហ្វេទឹកកក Iced Coffee","variant_name":null,"qty":2,"unit_price":1.5,"discount_pct":0,)"
    R"("line_total":3,"image_url":null},{"name":"នំបុ័ង Baguette","variant_name":"Large","qty":1,"unit_price":2.25,)"
    R"("discount_pct":10,"line_total":2.03,"image_url":null},{"name":"Green Tea","variant_name":null,"qty":3,)"
    R"("unit_price":1,"discount_pct":0,"line_total":3,"image_url":null}],"subtotal":8.25,"discount_amount":0.22,)"
    R"("tax_amount":0,"total":8.03})");

void resting(benchmark::State &state, const char *what)
{
    idleSpin(2000); // the entry plays out first
    const double per30 = cpuPer30s();
    g_worstRestingPer30 = std::max(g_worstRestingPer30, per30);
    report(state, what, per30);
}

void CartShown(benchmark::State &state)
{
    for (auto _ : state) {
        call(QStringLiteral("updateCart"), kCart);
        resting(state, "cart shown");
    }
}
BENCHMARK(CartShown)->Iterations(1)->Unit(benchmark::kSecond);

void CashWaiting(benchmark::State &state)
{
    for (auto _ : state) {
        call(QStringLiteral("updateCart"), kCart);
        call(QStringLiteral("showCash"), QStringLiteral(R"({"amount":8.03,"currency":"USD"})"));
        resting(state, "cart with a cash payment waiting");
        call(QStringLiteral("clearPayment"));
    }
}
BENCHMARK(CashWaiting)->Iterations(1)->Unit(benchmark::kSecond);

void KhqrWaiting(benchmark::State &state)
{
    for (auto _ : state) {
        call(QStringLiteral("updateCart"), kCart);
        call(QStringLiteral("showQr"),
             QStringLiteral(R"({"qr_string":"00020101021229370016zvmart@devb5204599953038405404803)"
                            R"(5802KH5917ZV Mart Riverside6010Phnom Penh","md5":"bench","amount":8.03,"currency":"USD"})"));
        resting(state, "cart with a KHQR code waiting");
        call(QStringLiteral("clearPayment"));
        call(QStringLiteral("clearCart"));
    }
}
BENCHMARK(KhqrWaiting)->Iterations(1)->Unit(benchmark::kSecond);

// The console's process while its KHQR dialog waits on the customer.
void ConsoleKhqrWaiting(benchmark::State &state)
{
    using zv::testing::FakeResponse;
    for (auto _ : state) {
        QTemporaryDir dir;
        zv::Preferences::setShared(std::make_shared<zv::Preferences>(dir.path() + QStringLiteral("/p.ini")));
        zv::SecureStorage::setShared(std::make_shared<zv::InMemorySecureStorage>());
        zv::testing::FakeService service;
        if (!service.start()) {
            state.SkipWithError("no loopback service");
            return;
        }
        service.on(QStringLiteral("POST"), QStringLiteral("bakong/generate"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("id"), QStringLiteral("qr-1")},
                                                {QStringLiteral("qr_string"), QStringLiteral("00020101021229370016zvmart@devb52045999530384054048.035802KH5917ZV Mart Riverside6010Phnom Penh")},
                                                {QStringLiteral("md5"), QStringLiteral("bench")},
                                                {QStringLiteral("merchant_name"), QStringLiteral("ZV Mart Riverside · ហាងលក់រាយ")},
                                                {QStringLiteral("amount"), 8.03},
                                                {QStringLiteral("currency"), QStringLiteral("USD")},
                                                {QStringLiteral("status"), QStringLiteral("PENDING")}}));
        service.on(QStringLiteral("GET"), QStringLiteral("bakong/check/*"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("PENDING")},
                                                {QStringLiteral("md5"), QStringLiteral("bench")}}));
        zv::AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auto client = std::make_shared<zv::ApiClient>(std::make_shared<zv::AuthService>(), settings);
        zv::sl().registerFactory<zv::BakongCubit>([client] { return std::make_shared<zv::BakongCubit>(client, nullptr); });
        zv::PosScope scope;
        scope.cart = std::make_shared<zv::CartCubit>(nullptr);
        scope.payment = std::make_shared<zv::PaymentCubit>(std::make_shared<zv::PosRepositoryImpl>(client));
        zv::PosProductEntity coffee;
        coffee.id = QStringLiteral("p-coffee");
        coffee.name = QStringLiteral("កាហ្វេទឹកកក Iced Coffee");
        coffee.priceCents = 150;
        coffee.stockQty = 90;
        scope.cart->addItem(coffee, 5);
        zv::PosShiftEntity shift;
        shift.id = QStringLiteral("sh1");
        shift.terminalId = QStringLiteral("t1");
        shift.cashierId = QStringLiteral("u1");
        {
            QWidget window;
            window.resize(1366, 768);
            auto *column = new QVBoxLayout(&window);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new zv::PosTopBar(QStringLiteral("ZV Mart Riverside"), shift, QStringLiteral("Sokha Chan"), {}, &window));
            column->addStretch(1);
            window.show();
            // As in the console: the dialog opens inside the window, over the live top bar.
            const zv::SheetHost sheets(&window);
            idleSpin(500);
            (void)zv::BakongPaymentDialog::show(&window, scope, shift.id, shift.terminalId);
            QElapsedTimer wait;
            wait.start();
            const auto polling = [&window] {
                for (QWidget *row : window.findChildren<QWidget *>(QStringLiteral("bakongPolling")))
                    if (row->isVisible())
                        return true;
                return false;
            };
            while (!polling() && wait.elapsed() < 20000)
                idleSpin(100);
            if (!polling()) {
                state.SkipWithError("the KHQR dialog never waited");
            } else {
                idleSpin(2000);
                const double before = processCpuSeconds(QCoreApplication::applicationPid());
                QElapsedTimer wall;
                wall.start();
                idleSpin(g_windowSeconds * 1000);
                const double per30 =
                    (processCpuSeconds(QCoreApplication::applicationPid()) - before) * 30000.0 / double(wall.elapsed());
                g_worstRestingPer30 = std::max(g_worstRestingPer30, per30);
                report(state, "its KHQR dialog waiting over the top bar", per30, "console");
                state.counters["checks"] = double(service.countOf(QStringLiteral("GET"), QStringLiteral("bakong/check/*")));
            }
        }
        zv::sl().unregister<zv::BakongCubit>();
        zv::Preferences::setShared(nullptr);
        zv::SecureStorage::setShared(nullptr);
    }
}
BENCHMARK(ConsoleKhqrWaiting)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--window-s=", 11) == 0)
            g_windowSeconds = std::max(1, std::atoi(argv[i] + 11));
    // The display reads its stored language; it gets a settings folder of its own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);

    g_display = zv::WindowHost::instance().createWindow(zv::customerDisplayWindowArgs(), QStringLiteral(ZV_CONSOLE_BINARY));
    // Ready once its handler answers; then its entry plays out before the window opens.
    QElapsedTimer wait;
    wait.start();
    while (!call(QStringLiteral("clearCart"))) {
        if (wait.elapsed() > 60000) {
            std::fprintf(stderr, "the customer display did not start\n");
            return 2;
        }
        idleSpin(100);
    }
    idleSpin(2000);

    zv::bench::runRegistered(argc, argv);
    const bool ok = g_shownPer30 >= 0 && g_shownPer30 < 0.3 && g_worstRestingPer30 >= 0 && g_worstRestingPer30 < 0.3;
    std::printf("welcome view shown: %.2f s, worst state at rest: %.2f s per 30 s (limit 0.3 s on %s): %s\n",
                g_shownPer30, g_worstRestingPer30, qPrintable(QGuiApplication::platformName()), ok ? "ok" : "OVER");
    g_display->close();
    return ok ? 0 : 1;
}
