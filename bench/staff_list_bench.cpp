// The staff list with 1,000 loaded accounts, as the list at 480x860 and as the grid at 1366x768:
// scrolling through it with every frame painted, and appending one page of 20; each is held to
// one frame (16 ms). Large chains page deep into their staff.
#include "core/services/translator.h"
#include "feature/permission/domain/repositories/roles_repository.h"
#include "feature/staff/domain/repositories/store_users_repository.h"
#include "feature/staff/presentation/cubit/store_users_cubit.h"
#include "feature/staff/presentation/pages/store_users_page.h"
#include "bench_main.h"
#include "frame_times.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Also the count staffBenchRun waits for, and the index where the pages after the first begin.
constexpr int kStaffBenchLoaded = 1000;
// The slowest append of each layout in milliseconds, kept apart so that main can hold each to the
// limit.
double g_staffListAppendMs = 0, g_staffGridAppendMs = 0;
zv::bench::FrameTimes g_staffListFrames, g_staffGridFrames;

// Builds accounts from their index alone, so any range can be made separately and ids never repeat
// between ranges that don't overlap.
QList<zv::StoreUser> staffBenchPage(int first, int count)
{
    static const char *firsts[] = {"សុខ", "Dara", "ស្រីពៅ", "Vannak", "បុប្ផា"};
    static const char *lasts[] = {"ចាន់ថា", "Kim", "ម៉ៅ", "Chea", "លី"};
    QList<zv::StoreUser> out;
    for (int i = first; i < first + count; ++i) {
        zv::StoreUser u;
        u.id = QStringLiteral("u%1").arg(i);
        // First names change with every account and last names with every fifth, giving 25 pairs
        // in Khmer and Latin script. Account 7 takes firsts[2] and lasts[1].
        u.firstName = QString::fromUtf8(firsts[i % 5]);
        u.lastName = QString::fromUtf8(lasts[(i / 5) % 5]);
        u.userName = QStringLiteral("staff.%1").arg(i);
        u.email = QStringLiteral("staff%1@zvmart.local").arg(i);
        // Cycles through the numeric values 0 to 3, so neighbouring rows differ in status.
        u.status = zv::StoreUserStatus(i % 4);
        // Accounts 0, 3, 6 and so on keep no role, so rows with and without one are both drawn.
        if (i % 3)
            u.role = zv::StoreUserRole{QStringLiteral("r%1").arg(i % 7), QStringLiteral("Cashier · អ្នកគិតលុយ"), QStringLiteral("cashier")};
        u.createdAt = QDateTime(QDate(2025, 3, 5), QTime(8, 0)).addDays(i % 300);
        out.append(u);
    }
    return out;
}

// The first load brings all 1,000 at once, as a long session would hold them; then pages of 20.
class StaffBenchRepository final : public zv::StoreUsersRepository {
public:
    QCoro::Task<QList<zv::StoreUser>> getStoreUsers(int page, std::optional<QString>, std::optional<QString>) override
    {
        // Page 1 covers accounts 0 to 999. Page 2 starts at 1000 + 0 * pageSize and page 3 one
        // pageSize later, so the pages join without a gap or an overlap. The search arguments are
        // ignored.
        if (page == 1)
            co_return staffBenchPage(0, kStaffBenchLoaded);
        co_return staffBenchPage(kStaffBenchLoaded + (page - 2) * pageSize, pageSize);
    }
    QCoro::Task<zv::StoreUser> createStoreUser(zv::StoreUserCreateInput) override { co_return zv::StoreUser{}; }
    QCoro::Task<zv::StoreUserDetail> getStoreUserDetail(QString) override { co_return zv::StoreUserDetail{}; }
    QCoro::Task<zv::StoreUser> updateStoreUser(QString, zv::StoreUserUpdateInput) override { co_return zv::StoreUser{}; }
    QCoro::Task<> deleteStoreUser(QString) override { co_return; }
    QCoro::Task<zv::StoreUserDetail> changeStoreUserStatus(QString, QString, std::optional<QString>) override
    {
        co_return zv::StoreUserDetail{};
    }
    QCoro::Task<> resetStoreUserPassword(QString, QString, bool) override { co_return; }
    QCoro::Task<QList<zv::StoreUserRole>> getStoreUserRoles(QString) override { co_return QList<zv::StoreUserRole>{}; }
    QCoro::Task<QList<zv::StoreUserRole>> grantStoreUserRoles(QString, QStringList) override { co_return QList<zv::StoreUserRole>{}; }
    QCoro::Task<QList<zv::StoreUserRole>> revokeStoreUserRoles(QString, QStringList) override { co_return QList<zv::StoreUserRole>{}; }
    QCoro::Task<QList<zv::StoreUserRole>> revokeAllStoreUserRoles(QString) override { co_return QList<zv::StoreUserRole>{}; }
    QCoro::Task<QList<zv::StoreUserPermission>> getStoreUserDirectPermissions(QString) override
    {
        co_return QList<zv::StoreUserPermission>{};
    }
    QCoro::Task<zv::StoreUserDetail> grantStoreUserPermissions(QString, QStringList) override { co_return zv::StoreUserDetail{}; }
    QCoro::Task<zv::StoreUserDetail> revokeStoreUserPermissions(QString, QStringList) override { co_return zv::StoreUserDetail{}; }
    QCoro::Task<zv::StoreUserDetail> assignStoreUserPermissions(QString, QStringList) override { co_return zv::StoreUserDetail{}; }
    QCoro::Task<zv::RolePermissionCatalog> getRolePermissionCatalog() override { co_return zv::RolePermissionCatalog{}; }
};

// Fills the page's need for a roles repository with empty answers that complete without
// suspending.
class StaffBenchRoles final : public zv::RolesRepository {
public:
    QCoro::Task<zv::RoleListPage> listRoles(zv::RoleListQuery) override { co_return zv::RoleListPage{}; }
    QCoro::Task<zv::Role> getRole(QString) override { co_return zv::Role{}; }
    QCoro::Task<zv::Role> createRole(zv::RoleCreateInput) override { co_return zv::Role{}; }
    QCoro::Task<zv::Role> updateRole(QString, zv::RoleUpdateInput) override { co_return zv::Role{}; }
    QCoro::Task<> deleteRole(QString) override { co_return; }
    QCoro::Task<QList<zv::Permission>> getRolePermissions(QString) override { co_return QList<zv::Permission>{}; }
    // The empty list is wrapped in a filled optional, which a caller can tell apart from nullopt.
    QCoro::Task<std::optional<QList<zv::Permission>>> assignRolePermissions(QString, QStringList) override { co_return QList<zv::Permission>{}; }
};

int staffBenchCount(const zv::StoreUsersPage &page)
{
    // get_if gives null while the state is anything but loaded, so loading or a failure counts as
    // 0 accounts and the wait in staffBenchRun goes on.
    const auto *loaded = std::get_if<zv::staff::StoreUsersLoaded>(&page.cubit()->state());
    return loaded ? int(loaded->users().size()) : 0;
}

// One full pass on a fresh page: load, scroll to the end, append. Frame times are added to frames,
// and append only ever rises, so both carry over from one iteration to the next.
void staffBenchRun(bool grid, zv::bench::FrameTimes &frames, double &append)
{
    zv::StoreUsersPage page(nullptr, nullptr, std::make_shared<StaffBenchRepository>(), std::make_shared<StaffBenchRoles>());
    // The flag isn't passed to the page; only the window size differs between the two runs.
    if (grid)
        page.resize(1366, 768);
    else
        page.resize(480, 860);
    page.show();
    QElapsedTimer settle;
    settle.start();
    // Waits for the full first load, but for 30 seconds at most.
    while (staffBenchCount(page) < kStaffBenchLoaded && settle.elapsed() < 30000)
        QApplication::processEvents();
    QApplication::processEvents();
    auto *scroll = page.findChild<QAbstractScrollArea *>(QStringLiteral("staffList"));
    if (!scroll) {
        std::fprintf(stderr, "staff list bench: no list\n");
        // Exit code 2 means the bench couldn't measure, as opposed to 1 for a missed limit.
        std::exit(2);
    }
    // Painted as the window paints it, through its backing store.
    scroll->viewport()->repaint();
    QElapsedTimer timer;
    QScrollBar *bar = scroll->verticalScrollBar();
    // The maximum is read again on every turn, so the loop follows a range that changes while
    // scrolling. A maximum of 1000 gives 26 frames, at 0, 40 and on to 1000.
    for (int y = 0; y <= bar->maximum(); y += 40) {
        // Restarted for every frame: the time covers moving the bar and painting the result.
        timer.start();
        bar->setValue(y);
        zv::bench::paintFrame(scroll->viewport(), "staff list bench");
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        // With the variable set, slow frames are printed as they occur. The time is already taken
        // by then, so printing doesn't add to it.
        if (ms > 16 && qEnvironmentVariableIsSet("ZV_BENCH_PARTS"))
            std::printf("frame at %d of %d: %.2f ms\n", y, bar->maximum(), ms);
        frames.add(ms, y);
    }
    // Counted afresh instead of assuming 1,000, so that accounts loaded during the scroll don't
    // upset the check below.
    const int before = staffBenchCount(page);
    timer.start();
    // Runs the event loop until the next page is in the cubit's state.
    QCoro::waitFor(page.cubit()->loadMore());
    // Sends only the pending layout requests, to every receiver, so the new accounts are laid out
    // before the repaint. Other posted events stay queued and untimed.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    scroll->viewport()->repaint();
    append = std::max(append, double(timer.nsecsElapsed()) / 1e6);
    // Holds only while the repository's pageSize is 20; another size would end the bench here.
    if (staffBenchCount(page) != before + 20) {
        std::fprintf(stderr, "staff list bench: the page of 20 did not arrive\n");
        std::exit(2);
    }
}

void StaffRowsScroll1000(benchmark::State &state)
{
    // Each iteration builds its own page, so the benchmark's printed time includes loading, while
    // the limits in main use only the frame and append times.
    for (auto _ : state)
        staffBenchRun(false, g_staffListFrames, g_staffListAppendMs);
}
BENCHMARK(StaffRowsScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void StaffGridScroll1000(benchmark::State &state)
{
    for (auto _ : state)
        staffBenchRun(true, g_staffGridFrames, g_staffGridAppendMs);
}
BENCHMARK(StaffGridScroll1000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    g_staffListFrames.print("staff rows scroll");
    g_staffGridFrames.print("staff grid scroll");
    // Worst figures, not means: a single frame or append of 16 ms or more in either layout fails
    // the run.
    const bool ok = g_staffListFrames.worst() < 16 && g_staffListAppendMs < 16 && g_staffGridFrames.worst() < 16 &&
                    g_staffGridAppendMs < 16;
    std::printf("1000 staff: rows worst frame %.2f ms, appending 20 %.2f ms; grid worst frame %.2f ms, appending 20 "
                "%.2f ms (limit 16): %s\n",
                g_staffListFrames.worst(), g_staffListAppendMs, g_staffGridFrames.worst(), g_staffGridAppendMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
