// The administrators' store list at 1366x768 holding 1,000 stores that came 20 at a time as the
// list was scrolled: scrolling through them with every frame painted (held to one frame, 16 ms),
// and appending one more page of 20 at 1,000 held and a status change (reported). The platform
// holds many stores and the list keeps every page it loaded.
#include "core/services/translator.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/store_management/presentation/cubit/store_management_cubit.h"
#include "feature/store_management/presentation/pages/store_management_page.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace zv::store_admin;

constexpr int kStoreBenchHeld = 1000;
double g_storeAppendWorstMs = 0, g_storeStatusWorstMs = 0;
zv::bench::FrameTimes g_storeFrames;

AdminStore storeBenchStore(int n)
{
    static const char *names[] = {"ហាងសុខា", "ZV Mart Riverside", "ហាងកាហ្វេដារ៉ា", "Vannak Fresh Market", "បុប្ផា ម៉ូដ"};
    static const char *statuses[] = {"active", "active", "inactive", "suspended", "closed"};
    AdminStore store;
    store.id = QStringLiteral("st%1").arg(n);
    store.name = QString::fromUtf8(names[n % 5]) + QStringLiteral(" %1").arg(n);
    store.code = QStringLiteral("ST-%1").arg(n, 5, 10, QLatin1Char('0'));
    store.status = QLatin1String(statuses[n % 5]);
    if (n % 4 != 3)
        store.kycStatus = n % 2 ? QStringLiteral("verified") : QStringLiteral("pending");
    if (n % 3 != 2)
        store.contactEmail = QStringLiteral("store%1@shops.zv.local").arg(n);
    if (n % 2 == 0)
        store.phone = QStringLiteral("012 %1").arg(100000 + n);
    return store;
}

// Each page brings the next 20 stores until `held` are out, then none.
class StoreBenchRepository final : public StoreManagementRepository {
public:
    // One page beyond the 1,000 scrolled through, for the append.
    int held = kStoreBenchHeld + storesPageSize;

    QCoro::Task<AdminStorePage> getStores(int, std::optional<QString>, std::optional<StoreStatus>) override
    {
        AdminStorePage out;
        for (; m_sent < held && out.stores.size() < storesPageSize; ++m_sent)
            out.stores.append(storeBenchStore(m_sent));
        out.total = held;
        co_return out;
    }
    QCoro::Task<> updateStoreStatus(QString, StoreStatus, QString) override { co_return; }
    QCoro::Task<StoreUsersPage> getStoreUsers(QString) override { co_return StoreUsersPage{}; }
    QCoro::Task<> assignUser(QString, QString, QString, std::optional<QString>) override { co_return; }
    QCoro::Task<> updateUserAssignment(QString, QString, std::optional<QString>, QString) override { co_return; }
    QCoro::Task<> removeUserStore(QString) override { co_return; }
    QCoro::Task<PlatformUsersPage> searchUsers(std::optional<QString>) override { co_return PlatformUsersPage{}; }
    QCoro::Task<StoreStaffPage> getStoreStaffUsers(QString) override { co_return StoreStaffPage{}; }
    QCoro::Task<StoreStaffUser> createStoreStaffUser(QString, StaffAccountInput) override { co_return StoreStaffUser{}; }
    QCoro::Task<> changeStaffUserRole(QString, QString, QString) override { co_return; }
    QCoro::Task<StoreAccessMeta> getStoreAccessMeta(QString) override { co_return StoreAccessMeta{}; }
    QCoro::Task<AdminStoreRolePage> getStoreRoles(QString) override { co_return AdminStoreRolePage{}; }
    QCoro::Task<AdminStoreRole> getStoreRole(QString, QString) override { co_return AdminStoreRole{}; }
    QCoro::Task<AdminStoreRole> createStoreRole(QString, QString) override { co_return AdminStoreRole{}; }
    QCoro::Task<AdminStoreRole> updateStoreRole(QString, QString, StoreRoleUpdate) override { co_return AdminStoreRole{}; }
    QCoro::Task<> deleteStoreRole(QString, QString) override { co_return; }
    QCoro::Task<QList<StorePermissionItem>> getStoreRolePermissions(QString, QString) override
    {
        co_return QList<StorePermissionItem>{};
    }
    QCoro::Task<> setRolePermissions(QString, QString, QStringList) override { co_return; }
    QCoro::Task<QList<StorePermissionItem>> getPermissionCatalog() override { co_return QList<StorePermissionItem>{}; }

private:
    int m_sent = 0;
};

int storeBenchHeld(const StoreManagementPage &page)
{
    return int(page.cubit()->state().stores().size());
}

double storeBenchMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void storeBenchRun()
{
    auto repository = std::make_shared<StoreBenchRepository>();
    StoreManagementPage page(repository);
    page.resize(1366, 768);
    page.show();
    auto *scroll = page.findChild<QAbstractScrollArea *>(QStringLiteral("storeListScroll"));
    if (!scroll) {
        std::fprintf(stderr, "store list bench: no list\n");
        std::exit(2);
    }
    QScrollBar *bar = scroll->verticalScrollBar();
    // Paged as the administrator pages: scrolled to the end, the list asks for the next 20.
    QElapsedTimer settle;
    settle.start();
    // The events run after each scroll, so that no ask made by a scroll is left when 1,000 are held.
    QApplication::processEvents();
    while (storeBenchHeld(page) < kStoreBenchHeld && settle.elapsed() < 120000) {
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    bar->setValue(0);
    QApplication::processEvents();
    if (storeBenchHeld(page) != kStoreBenchHeld) {
        std::fprintf(stderr, "store list bench: %d stores held, not %d\n", storeBenchHeld(page), kStoreBenchHeld);
        std::exit(2);
    }
    // Back at the top, where the scroll starts; its first frame is painted already.
    bar->setValue(0);
    QApplication::processEvents();
    zv::bench::paintFrame(scroll->viewport(), "store list bench");
    QElapsedTimer timer;
    const bool parts = qEnvironmentVariableIsSet("ZV_BENCH_PARTS");
    for (int y = 0; y <= bar->maximum(); y += 40) {
        timer.start();
        bar->setValue(y);
        zv::bench::paintFrame(scroll->viewport(), "store list bench");
        const double ms = storeBenchMs(timer);
        if (ms > 16 && parts)
            std::printf("frame at %d of %d: %.2f ms\n", y, bar->maximum(), ms);
        g_storeFrames.add(ms, y);
    }

    // One more page of 20 at 1,000 held: the state, the cards, the layout and the painted frame.
    timer.start();
    QCoro::waitFor(page.cubit()->load(false));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    zv::bench::paintFrame(scroll->viewport(), "store list bench");
    g_storeAppendWorstMs = std::max(g_storeAppendWorstMs, storeBenchMs(timer));
    if (storeBenchHeld(page) != kStoreBenchHeld + StoreManagementRepository::storesPageSize) {
        std::fprintf(stderr, "store list bench: the page of 20 did not arrive\n");
        std::exit(2);
    }

    // A status change at 1,020 held: the busy state and the changed store, each painted.
    const QString id = page.cubit()->state().stores().last().id;
    timer.start();
    QCoro::waitFor(page.cubit()->updateStatus(id, StoreStatus::suspended));
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    zv::bench::paintFrame(scroll->viewport(), "store list bench");
    g_storeStatusWorstMs = std::max(g_storeStatusWorstMs, storeBenchMs(timer));
    if (page.cubit()->state().stores().last().status != u"suspended") {
        std::fprintf(stderr, "store list bench: the status change did not arrive\n");
        std::exit(2);
    }
}

void StoreListScroll1000(benchmark::State &state)
{
    for (auto _ : state)
        storeBenchRun();
}
BENCHMARK(StoreListScroll1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_storeFrames.print("store list scroll");
    const bool ok = !g_storeFrames.empty() && g_storeFrames.worst() < 16;
    std::printf("1000 stores at 1366x768: worst scroll frame %.2f ms at %d px, 99th percentile %.2f ms (limit 16): %s; "
                "appending 20 at 1000 held %.2f ms at worst; a status change %.2f ms at worst\n",
                g_storeFrames.worst(), g_storeFrames.worstAt(), g_storeFrames.percentile(0.99), ok ? "ok" : "OVER",
                g_storeAppendWorstMs, g_storeStatusWorstMs);
    return ok ? 0 : 1;
}
