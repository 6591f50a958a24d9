/*
 * Opens the real store settings page in a real navigator, with the scripted service beneath it and
 * fakes for the picker, password check, launcher and clipboard. SetUp scripts default answers and
 * pushes a root route; a test then calls signIn(), open() and formShown(), in that order, before
 * it looks up widgets. The fakes exist before open(), which hands them to the page, so they can be
 * adjusted earlier or while it runs. Time comes from the member now, which moves only when a test
 * assigns it.
 */
#pragma once

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/services/permission_repository.h"
#include "shared/bloc/permission_cubit.h"
#include "feature/store/presentation/cubit/bakong_accounts_cubit.h"
#include "feature/store/presentation/cubit/store_cubit.h"
#include "feature/store/presentation/pages/store_settings_page.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/image_picker.h"
#include "store_fixture.h"
#include "telegram_fixture.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>

namespace zv::testing {

// Answers with a single role that carries each resource and action pair in grants, for the
// PermissionCubit to load.
class StoreGrants final : public PermissionRepository {
public:
    QList<std::pair<QString, QString>> grants;
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        RoleWithPermissionsEntity role;
        for (const auto &[resource, action] : grants) {
            PermissionEntity p;
            p.resource = resource;
            p.action = action;
            role.permissions.append(p);
        }
        co_return RolePermissionCatalogEntity{{role}};
    }
};

// Hands out one prepared file for every pick, as the file dialog would, after the call returns.
class FixedImagePicker final : public ImagePicker {
public:
    QString path;
    QList<int> qualities;
    void pickFromGallery(QWidget *, Done done) override
    {
        // The path is taken at the call, so changing it afterwards does not affect a pick already
        // under way. An empty path is reported as no file, like a cancelled dialog.
        const QString chosen = path;
        QTimer::singleShot(0, [done, chosen] { done(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen)); });
    }
    void pickImage(QWidget *parent, PickSource, int quality, Done done) override
    {
        qualities.append(quality);
        pickFromGallery(parent, std::move(done));
    }
};

// Rejects each visible dialog, then runs the deletions that closing may have posted, so none is
// left for the next test.
inline void closeStoreDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Stops at the first visible widget with the name; if that one is not a T the result is null, and
// later matches are not tried.
template <class T = QWidget> T *visibleTopLevel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            return qobject_cast<T *>(w);
    return nullptr;
}

// The settings page over the scripted service, with a navigator of its own.
class StorePageFixture : public StoreServiceFixture {
protected:
    // The base comes first because it starts the service. Tests replace single answers later by
    // calling service.on() again for the same path.
    void SetUp() override
    {
        StoreServiceFixture::SetUp();
        Translator::instance().load();
        service.on(QStringLiteral("GET"), QStringLiteral("stores/s1"), FakeResponse::ok(storeJson()));
        service.on(QStringLiteral("GET"), QStringLiteral("stores/s1/kyc"), FakeResponse::failure(404, QStringLiteral("none")));
        service.on(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), FakeResponse::ok(QJsonArray{}));
        service.on(QStringLiteral("GET"), QStringLiteral("my/telegram/store-status"), FakeResponse::ok(QJsonObject{}));
        service.on(QStringLiteral("GET"), QStringLiteral("my/notifications/preferences"), FakeResponse::ok(QJsonObject{}));
        host = new QStackedWidget;
        navigator = new Navigator(
            host,
            [this](const RouteSettings &route) -> QWidget * {
                // Named routes are only recorded and shown as a label, so a test can check where
                // the page wanted to go without building that page.
                pushed.append(route.name);
                return new QLabel(route.name);
            },
            QStringLiteral("/"), host);
        // Puts a root under the settings page, so a test can pop that page.
        navigator->push(QStringLiteral("/"));
    }
    // The host goes before permissions because the settings page was given that cubit as a raw
    // pointer; the client and shared storage follow in the base.
    void TearDown() override
    {
        closeStoreDialogs();
        delete host;
        host = nullptr;
        permissions.reset();
        StoreServiceFixture::TearDown();
    }

    StoreSettingsPage *open(QList<std::pair<QString, QString>> grants = {{QStringLiteral("store"), QStringLiteral("update")}},
                            QSize size = {1366, 768})
    {
        auto grantsRepo = std::make_shared<StoreGrants>();
        grantsRepo->grants = std::move(grants);
        // Replaces the cubit of an earlier open(), so a page opened before must be gone by now.
        // The grants are loaded before the new page is built.
        permissions = std::make_unique<PermissionCubit>(grantsRepo, session);
        await(permissions->load());
        StoreSettingsServices services;
        services.stores = stores;
        services.bakong = bakong;
        services.auth = auth;
        services.session = session;
        services.picker = picker;
        // Reads now at every call, so assigning the member moves time for a page that is already
        // open.
        services.clock = [this] { return now; };
        services.telegram.client = client;
        services.telegram.launcher = launcher;
        services.telegram.clipboard = clipboard;
        services.telegram.clock = [this] { return now; };
        // One hour, so that polling does not add requests while a test counts them.
        services.telegram.pollIntervalMs = 3600 * 1000;
        page = new StoreSettingsPage(navigator, permissions.get(), services);
        navigator->pushPage(page, RouteSettings{QStringLiteral("/settings"), {}});
        host->resize(size);
        host->show();
        return page;
    }
    // Waits for both the save button and the loaded state, and returns false if they do not come
    // in time or no page was opened.
    bool formShown()
    {
        return waitUntil([this] {
            auto *save = page ? page->findChild<QWidget *>(QStringLiteral("storeSaveButton")) : nullptr;
            return save && std::holds_alternative<StoreLoaded>(page->storeCubit()->state());
        });
    }
    // Searches the page from the latest open(), which must still exist. The result is null for an
    // unknown name or another type, and type() and fieldText() use it unchecked.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    void type(const char *field, const QString &text) { find<CustomTextField>(field)->setText(text); }
    QString fieldText(const char *field) const { return find<CustomTextField>(field)->text(); }
    // Writes a plain one-colour picture into the test's temporary folder and returns its path,
    // ready for picker->path.
    QString writeJpeg(const QString &name, QSize size) const
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(0x00, 0x69, 0x5C));
        const QString path = dir.path() + u'/' + name;
        image.save(path, "JPEG", 90);
        return path;
    }

    std::shared_ptr<PasswordOnlyAuthRepository> auth = std::make_shared<PasswordOnlyAuthRepository>();
    std::shared_ptr<FixedImagePicker> picker = std::make_shared<FixedImagePicker>();
    std::shared_ptr<FakeUrlLauncher> launcher = std::make_shared<FakeUrlLauncher>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::unique_ptr<PermissionCubit> permissions;
    // Set once per test, moments after the password fake chose its expiry, which therefore lies
    // about 300 seconds ahead.
    QDateTime now = QDateTime::currentDateTimeUtc();
    QStackedWidget *host = nullptr;
    Navigator *navigator = nullptr;
    QStringList pushed;
    StoreSettingsPage *page = nullptr;
};

} // namespace zv::testing
