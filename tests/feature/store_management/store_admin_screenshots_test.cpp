/*
 * Takes pictures of the role detail page, and of the dialog and sheet opened over it, at two
 * window sizes with a fake repository supplying the data. Each shot builds its own host, navigator
 * and page, runs an optional step that opens something, saves the picture and closes the dialogs.
 * The repository's answers are functions that the test swaps between shots, so an answer must be
 * set before the shot meant to show it. The pictures are not compared with anything here; the one
 * assertion is that the page leaves its loading state.
 */
#include "store_admin_fake_repository.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/store_management/presentation/cubit/store_admin_permission_catalog_cubit.h"
#include "feature/store_management/presentation/cubit/store_admin_role_detail_cubit.h"
#include "feature/store_management/presentation/pages/store_admin_role_detail_page.h"
#include "feature/store_management/presentation/widgets/admin_assign_permissions_sheet.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv::store_admin {
namespace {

using testing::FakeStoreManagementRepository;

// Eight permissions over three resources, product, order and store, with publish in a different
// module from the other product rows.
QList<StorePermissionItem> storeAdminShotCatalog()
{
    QList<StorePermissionItem> out;
    const char *const rows[][3] = {{"product", "view", "catalogue"},  {"product", "create", "catalogue"},
                                   {"product", "delete", "catalogue"}, {"product", "publish", "marketplace"},
                                   {"order", "view", "orders"},        {"order", "cancel", "orders"},
                                   {"store", "update", "platform"},    {"store", "suspend", "platform"}};
    int n = 0;
    for (const auto &row : rows) {
        ++n;
        const QString code = QString::fromLatin1(row[0]) + u'.' + QString::fromLatin1(row[1]);
        // The fourth row, product.publish, uses its code as its id. The others get 65f and the row
        // number padded with zeros to 21 digits, 24 characters in all, so the sheet has to cope
        // with both kinds.
        out.append({n == 4 ? code : QStringLiteral("65f%1").arg(n, 21, 10, QLatin1Char('0')), code, QString::fromLatin1(row[2]),
                    QString::fromLatin1(row[0]), QString::fromLatin1(row[1])});
    }
    return out;
}

class StoreAdminScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so repo is never used while it is
        // null.
        if (!qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "pictures only with ZV_SCREENSHOT_DIR";
        Translator::instance().load();
        repo = std::make_shared<FakeStoreManagementRepository>();
        repo->catalog = [] { return storeAdminShotCatalog(); };
        // Grants the first three rows and the fifth: three of four for product, one of two for
        // order and none for store, which gives the sheet full, partial and empty groups to draw.
        repo->rolePermissions = [] { return storeAdminShotCatalog().mid(0, 3) << storeAdminShotCatalog()[4]; };
        store.id = QStringLiteral("s13");
        store.name = QStringLiteral("ហាងសុខា");
    }
    // The page at one size, in one of its looks, with what `extra` opens over it.
    void shoot(const QSize &size, const QString &name, std::function<void(StoreAdminRoleDetailPage *)> extra = {})
    {
        // Declared before the navigator that points to it, so it is destroyed after it.
        QStackedWidget host;
        host.resize(size);
        // Any route gives a blank widget; the one pushed for "/" lies beneath the page under test.
        Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
        navigator.push(QStringLiteral("/"));
        host.show();
        auto *page = new StoreAdminRoleDetailPage(store, QStringLiteral("r1"), false, repo);
        auto task = navigator.pushPage(page, RouteSettings{QStringLiteral("/store-role-detail"), {}});
        // Waits for the end of loading and not for success, so the error shot gets through as
        // well. A timeout leaves only this shot, and the test goes on with the next.
        ASSERT_TRUE(testing::waitUntil([&] { return !std::holds_alternative<StoreAdminRoleDetailLoading>(page->cubit()->state()); }));
        if (extra)
            extra(page);
        testing::spinFor(30);
        QWidget *popup = nullptr;
        // Dialogs are windows of their own and not part of the host's picture, so a visible one is
        // looked up and saved together with it.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(top) && top->isVisible())
                popup = top;
        const QString file = QStringLiteral("store_admin_") + name + QStringLiteral("_%1").arg(size.width());
        if (popup)
            testing::saveScreenshotWithPopup(&host, popup, file);
        else
            testing::saveScreenshot(&host, file);
        // Closed here so that the next shot does not find this dialog and take it for its own.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        testing::spinFor(20);
    }
    void openSheet(StoreAdminRoleDetailPage *page)
    {
        page->findChild<QPushButton *>(QStringLiteral("storeRoleAssignButton"))->click();
        // The wait ends when a visible sheet has stopped loading, whether with entries, with none
        // or with an error, since all three are photographed.
        testing::waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *sheet = qobject_cast<AdminAssignPermissionsSheet *>(top); sheet && sheet->isVisible())
                    return !std::holds_alternative<StoreAdminPermissionCatalogLoading>(sheet->cubit()->state());
            return false;
        });
    }

    std::shared_ptr<FakeStoreManagementRepository> repo;
    AdminStore store;
};

TEST_F(StoreAdminScreenshots, RoleDetailSheetAndDialogAtBothSizes)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        // Set again for each size, because the previous pass ends with a role function that
        // throws.
        repo->role = [] {
            AdminStoreRole role;
            role.id = QStringLiteral("r1");
            role.name = QStringLiteral("Cashier · អ្នកគិតលុយ");
            role.code = QStringLiteral("cashier");
            role.description = QStringLiteral("Sells at the counter");
            return role;
        };
        shoot(size, QStringLiteral("role_detail"));
        shoot(size, QStringLiteral("role_edit_dialog"), [](StoreAdminRoleDetailPage *page) {
            page->findChild<QToolButton *>(QStringLiteral("storeRoleMenu"))->click();
            // The edit action is looked for under every top-level widget and triggered directly,
            // so no mouse position inside the open menu is needed.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *menu = top->findChild<QAction *>(QStringLiteral("storeRoleMenuEdit")))
                    menu->trigger();
            testing::waitUntil([] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == u"storeRoleEditDialog" && top->isVisible())
                        return true;
                return false;
            });
        });
        shoot(size, QStringLiteral("role_sheet_mixed"), [this](StoreAdminRoleDetailPage *page) { openSheet(page); });
        // The catalog changes while the role stays the same, so only the sheet differs in the next
        // two shots: first empty, then failing.
        repo->catalog = [] { return QList<StorePermissionItem>{}; };
        shoot(size, QStringLiteral("role_sheet_empty"), [this](StoreAdminRoleDetailPage *page) { openSheet(page); });
        repo->catalog = []() -> QList<StorePermissionItem> { throw std::runtime_error("catalog down"); };
        shoot(size, QStringLiteral("role_sheet_error"), [this](StoreAdminRoleDetailPage *page) { openSheet(page); });
        // The full catalog is put back for the next size, whose mixed sheet needs it.
        repo->catalog = [] { return storeAdminShotCatalog(); };
        repo->role = [] {
            AdminStoreRole role;
            role.id = QStringLiteral("r0");
            role.name = QStringLiteral("Store administrator · អ្នកគ្រប់គ្រងហាង");
            role.code = QStringLiteral("store_admin");
            role.isProvisionedAdmin = true;
            return role;
        };
        shoot(size, QStringLiteral("role_detail_provisioned"));
        // Comes last, since no shot after it in this pass could show a role.
        repo->role = []() -> AdminStoreRole { throw std::runtime_error("down"); };
        shoot(size, QStringLiteral("role_detail_error"));
    }
}

} // namespace
} // namespace zv::store_admin
