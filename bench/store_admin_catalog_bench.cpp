// The platform catalog of the store role pages: 2,000 permissions over 200 resources, read
// from the service's grouped answer and grouped by resource (within 20 ms), and one tick in
// the permission sheet until it is repainted (within a frame, 16 ms).
#include "core/services/translator.h"
#include "feature/store_management/data/models/store_admin_models.h"
#include "feature/store_management/domain/repositories/store_management_repository.h"
#include "feature/permission/presentation/bloc/permission_catalog_cubit.h"
#include "feature/permission/presentation/widgets/assign_permissions_sheet.h"
#include "feature/store_management/data/repositories/store_role_source.h"
#include "bench_main.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// Means over all iterations, written when each benchmark ends and compared with the limits in
// main.
double g_catalogReadMeanMs = 0;
double g_catalogTickMeanMs = 0;

// Ten actions on each of 200 resources make the 2,000 entries. Both benchmarks check for that
// number literally, so adding an action here means changing them too.
const char *const kCatalogBenchActions[] = {"view", "list", "create", "update", "patch",
                                            "delete", "export", "import", "print", "approve"};

// 20 modules of 10 resources of 10 actions; every 97th entry has no assignable id.
QJsonObject catalogBenchAnswer()
{
    // The answer nests modules, then resources, then permissions, while n runs on through all of
    // them from 1 to 2,000.
    QJsonArray groups;
    int n = 0;
    for (int m = 0; m < 20; ++m) {
        QJsonArray resources;
        for (int r = 0; r < 10; ++r) {
            const QString resource = QStringLiteral("resource_%1_%2").arg(m).arg(r);
            QJsonArray permissions;
            for (const char *action : kCatalogBenchActions) {
                ++n;
                QJsonObject p{{QStringLiteral("permission"), QString(resource + u'.' + QLatin1String(action))},
                              {QStringLiteral("action"), QLatin1String(action)}};
                // Ordinary ids are 24 hexadecimal digits, so n = 255 ends in ff after 22 zeros.
                // Multiples of 97 get the bare decimal number instead, such as "97", which happens
                // 20 times; these entries still count towards the 2,000 that the checks expect.
                p.insert(QStringLiteral("_id"), n % 97 == 0 ? QString::number(n) : QStringLiteral("%1").arg(n, 24, 16, QLatin1Char('0')));
                permissions.append(p);
            }
            resources.append(QJsonObject{{QStringLiteral("resource"), resource}, {QStringLiteral("permissions"), permissions}});
        }
        groups.append(QJsonObject{{QStringLiteral("module"), QStringLiteral("module_%1").arg(m)}, {QStringLiteral("resources"), resources}});
    }
    return QJsonObject{{QStringLiteral("permission_catalog"), QJsonObject{{QStringLiteral("groups"), groups}}}};
}

class CatalogBenchRepository final : public zv::store_admin::StoreManagementRepository {
public:
    // Parsed once, when the repository is constructed, so answering the sheet's request costs a
    // list copy and no JSON reading.
    QList<zv::store_admin::StorePermissionItem> items = zv::store_admin::parseStorePermissionCatalog(catalogBenchAnswer());

    // Nothing is awaited here, and a QCoro task starts running at the call, so the catalog is
    // ready as soon as the call returns.
    QCoro::Task<QList<zv::store_admin::StorePermissionItem>> getPermissionCatalog() override
    {
        // A copy: the task's promise moves from what it is handed.
        QList<zv::store_admin::StorePermissionItem> copy = items;
        co_return copy;
    }
    // The sheet asks for nothing else.
    QCoro::Task<zv::store_admin::AdminStorePage> getStores(int, std::optional<QString>, std::optional<zv::store_admin::StoreStatus>) override { throw std::logic_error("unused"); }
    // Without a co_return these are plain functions and not coroutines, so the exception leaves at
    // the call itself instead of waiting in a task until someone awaits it.
    QCoro::Task<> updateStoreStatus(QString, zv::store_admin::StoreStatus, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::StoreUsersPage> getStoreUsers(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> assignUser(QString, QString, QString, std::optional<QString>) override { throw std::logic_error("unused"); }
    QCoro::Task<> updateUserAssignment(QString, QString, std::optional<QString>, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> removeUserStore(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::PlatformUsersPage> searchUsers(std::optional<QString>) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::StoreStaffPage> getStoreStaffUsers(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::StoreStaffUser> createStoreStaffUser(QString, zv::store_admin::StaffAccountInput) override { throw std::logic_error("unused"); }
    QCoro::Task<> changeStaffUserRole(QString, QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::StoreAccessMeta> getStoreAccessMeta(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::AdminStoreRolePage> getStoreRoles(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::AdminStoreRole> getStoreRole(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::AdminStoreRole> createStoreRole(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<zv::store_admin::AdminStoreRole> updateStoreRole(QString, QString, zv::store_admin::StoreRoleUpdate) override { throw std::logic_error("unused"); }
    QCoro::Task<> deleteStoreRole(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<QList<zv::store_admin::StorePermissionItem>> getStoreRolePermissions(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<> setRolePermissions(QString, QString, QStringList) override { throw std::logic_error("unused"); }
};

// Goes through nanoseconds because elapsed() gives whole milliseconds, too coarse for the means
// compared with the limits.
double catalogBenchMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void CatalogReadAndGroup2000(benchmark::State &state)
{
    // Built once, outside the loop, so that making the JSON is not part of the measured reading.
    const QJsonValue answer = catalogBenchAnswer();
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto items = zv::store_admin::parseStorePermissionCatalog(answer);
        // The whole item list is passed as one permission group; the regrouping by resource is the
        // second half of the measured work.
        const auto groups = zv::PermissionCatalogCubit::buildResourceGroups({zv::PermissionGroup{items}});
        total += catalogBenchMs(timer);
        ++runs;
        // Checked after the clock has been read. The 200 groups are the 20 modules times 10
        // resources, so a lost entry or two merged resources stop the run.
        if (items.size() != 2000 || groups.size() != 200) {
            state.SkipWithError("the catalog did not read whole");
            break;
        }
    }
    // The test for zero runs avoids dividing by zero when the loop body never ran.
    g_catalogReadMeanMs = runs ? total / runs : 0;
}
BENCHMARK(CatalogReadAndGroup2000)->Unit(benchmark::kMillisecond)->Iterations(20);

void CatalogSheetTick2000(benchmark::State &state)
{
    QWidget window;
    window.resize(1366, 768);
    window.show();
    auto source = std::make_shared<zv::store_admin::StoreRoleSource>(std::make_shared<CatalogBenchRepository>(), QStringLiteral("s1"));
    auto *sheet = new zv::AssignPermissionsSheet(&window, source, {}, false);
    sheet->open();
    // Lets the work posted by opening the sheet run before its check boxes are looked up and
    // before any click is timed.
    QApplication::processEvents();
    // Found by object name. The sheet owns the boxes, so these pointers are valid only until it is
    // deleted.
    const QList<QCheckBox *> boxes = sheet->findChildren<QCheckBox *>(QStringLiteral("permissionCheck"));
    if (boxes.size() != 2000) {
        state.SkipWithError("the sheet did not show the catalog");
        delete sheet;
        return;
    }
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Goes round the first eight boxes, so each is switched one way and then back on the next
        // round: runs 0 and 8 both click box 0. Ticking and unticking are therefore both in the
        // mean.
        boxes[runs % 8]->click();
        // repaint() paints before it returns, whereas update() would only schedule it and leave
        // the painting out of the time.
        sheet->repaint();
        total += catalogBenchMs(timer);
        ++runs;
    }
    g_catalogTickMeanMs = runs ? total / runs : 0;
    // Deleted by hand, as on the early return above, while the window and the source still exist.
    delete sheet;
}
BENCHMARK(CatalogSheetTick2000)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    zv::bench::preferOffscreen();
    QApplication app(argc, argv);
    // Loaded before the benchmarks run, so the texts are there when the sheet is built.
    zv::Translator::instance().load();
    zv::bench::runRegistered(argc, argv);
    // Both limits apply to means, so a single slow tick does not fail the run unless it lifts the
    // average to 16 ms.
    const bool ok = g_catalogReadMeanMs < 20.0 && g_catalogTickMeanMs < 16.0;
    std::printf("2,000-permission catalog: read and grouped %.2f ms (limit 20); sheet tick %.2f ms (limit 16): %s\n",
                g_catalogReadMeanMs, g_catalogTickMeanMs, ok ? "ok" : "OVER");
    return ok ? 0 : 1;
}
