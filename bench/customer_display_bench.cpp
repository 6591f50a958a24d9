// One "updateCart" of 100 lines, from the selling window's call to the display's painted
// frame: the payload is written, crosses the window host's local socket, is read and applied
// by the display's handler, answered, and the display screen paints its next frame. Both ends
// run in this process over a real socket, so the painted frame can be timed; the limit is one
// frame (16 ms).
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/window/window_host.h"
#include "feature/pos/data/services/customer_display_controller_impl.h"
#include "feature/pos/data/services/customer_display_window_service_impl.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/pages/customer_display_screen.h"
#include "feature/pos/presentation/pages/customer_display_window.h"
#include "bench_main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>

namespace {

std::shared_ptr<zv::WindowController> g_window;
std::shared_ptr<zv::CustomerDisplayControllerImpl> g_model;
zv::CustomerDisplayScreen *g_screen = nullptr;
double g_worstMs = 0;
double g_totalMs = 0;
int g_runs = 0;

QString cartPayload(int lines, int variant)
{
    zv::CartState cart;
    for (int i = 0; i < lines; ++i) {
        zv::PosCartItemEntity line;
        line.productId = QStringLiteral("p") + QString::number(i);
        line.name = (i % 2 ? QStringLiteral("កាហ្វេទឹកកក Iced Coffee ") : QStringLiteral("Jasmine Tea ")) + QString::number(i);
        line.variantName = i % 3 ? std::optional<QString>() : std::optional(QStringLiteral("Large"));
        line.qty = 1 + (i + variant) % 4;
        line.unitPriceCents = 125 + 100 * (i % 7);
        line.discountPct = i % 5 ? 0 : 10;
        line.lineTotalCents = line.grossCents() - zv::money::percentOf(line.grossCents(), line.discountPct);
        cart.subtotalCents += line.grossCents();
        cart.discountCents += line.discountCents();
        cart.items.append(line);
    }
    cart.totalCents = cart.subtotalCents - cart.discountCents;
    return QString::fromUtf8(zv::CustomerDisplayWindowServiceImpl::cartToJson(cart));
}

// Runs one call to its answer, then the display's next frame.
double updateAndPaint(const QString &payload)
{
    QElapsedTimer timer;
    timer.start();
    bool done = false;
    QEventLoop loop;
    std::exception_ptr failure;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await g_window->call(QStringLiteral("updateCart"), payload);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto task = run();
    // Sleeps between events, as the display's own loop does.
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    g_screen->repaint();
    return double(timer.nsecsElapsed()) / 1e6;
}

void UpdateCartOf100Lines(benchmark::State &state)
{
    const QString payloads[] = {cartPayload(100, 0), cartPayload(100, 1)};
    int i = 0;
    for (auto _ : state) {
        const double ms = updateAndPaint(payloads[i++ % 2]);
        g_worstMs = std::max(g_worstMs, ms);
        g_totalMs += ms;
        ++g_runs;
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(UpdateCartOf100Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::AppTheme::apply(app, zv::AppTheme::light());

    auto &host = zv::WindowHost::instance();
    int id = 0;
    QString key;
    g_window = host.expectWindow(&id, &key);
    if (!host.connectToParent(host.serverName(), id, key)) {
        std::fprintf(stderr, "no window channel\n");
        return 1;
    }
    g_model = std::make_shared<zv::CustomerDisplayControllerImpl>();
    zv::CustomerDisplayScreen screen(g_model);
    screen.resize(1366, 768);
    screen.show();
    g_screen = &screen;
    host.registerHandler([](QString method, std::optional<QString> argument) -> QCoro::Task<> {
        zv::handleCustomerDisplayMethodCall(std::move(argument), *g_model, method);
        co_return;
    });
    QElapsedTimer wait;
    wait.start();
    while (!g_window->isConnected() && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The first cart builds the panes (and their cross-fade); the benchmark times cart changes.
    updateAndPaint(cartPayload(100, 2));

    zv::bench::runRegistered(argc, argv);
    if (g_runs > 0) {
        const double mean = g_totalMs / g_runs;
        const bool ok = mean < 16.0;
        std::printf("updateCart of 100 lines to painted frame: mean %.2f ms, worst %.2f ms (limit 16 ms mean): %s\n",
                    mean, g_worstMs, ok ? "ok" : "OVER");
        return ok ? 0 : 1;
    }
    return 0;
}
