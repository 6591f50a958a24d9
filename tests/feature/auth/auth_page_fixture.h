/*
 * Gives each sign-in page test its own running application slice: pages on a navigator, a bloc,
 * the repository and an API client whose requests go to an in-process fake service. A test opens a
 * route, types and clicks as a user would, waits for the bloc to leave its loading state, and then
 * inspects pages, route names or toasts. Preferences, secure storage, translator and locale are
 * shared process-wide, so SetUp installs test values before any page exists and TearDown puts the
 * locale back and clears both stores. The JSON builders supply answer bodies in the shape the fake
 * service returns.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/routing/app_router.h"
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/data/repositories/auth_repository_impl.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "feature/auth/presentation/pages/auth_routes.h"
#include "shared/widgets/app_message.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv::testing {

inline QJsonObject userJson(const char *id = "64b7f0c2a1b2c3d4e5f60718")
{
    return QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(id)},
                       {QStringLiteral("user_name"), QStringLiteral("dara")},
                       {QStringLiteral("first_name"), QStringLiteral("Dara")},
                       {QStringLiteral("last_name"), QStringLiteral("Sok")},
                       {QStringLiteral("email"), QStringLiteral("dara@example.com")},
                       {QStringLiteral("user_type"), QStringLiteral("store")}};
}

// Embeds the default userJson(), so a test that needs another user must replace the "user" entry.
inline QJsonObject signedInJson()
{
    return QJsonObject{{QStringLiteral("access_token"), QStringLiteral("access")},
                       {QStringLiteral("refresh_token"), QStringLiteral("refresh")},
                       {QStringLiteral("user"), userJson()}};
}

// The code is derived from the id in upper case: id "a1" gives code "BR-A1".
inline QJsonObject storeJson(const QString &id, const QString &name, const QString &status = QStringLiteral("active"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("code"), QString(QStringLiteral("BR-") + id.toUpper())},
                       {QStringLiteral("status"), status}};
}

// The sign-in pages on a real navigator, over the real repository talking to the fake service.
class AuthPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp, and gtest then skips the test body.
        ASSERT_TRUE(service.start());
        preferences = std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini"));
        Preferences::setShared(preferences);
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);
        // The same AuthService goes to the API client and to the bloc, so both see one session.
        auth = std::make_shared<AuthService>();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc-token");
        repository = std::make_shared<AuthRepositoryImpl>(std::make_shared<ApiClient>(auth, settings));
        bloc = std::make_unique<AuthBloc>(repository, auth);
        host = std::make_unique<QStackedWidget>();
        host->resize(1280, 800);
        router.registerPage(AppPage::seller, [](const QVariant &) -> QWidget * {
            auto *page = new QLabel(QStringLiteral("Seller"));
            page->setObjectName(QStringLiteral("sellerPage"));
            return page;
        });
        // navigator is still null at this point, so the context is built inside the lambda on
        // demand; one built here would keep the null pointer.
        registerAuthPages(router, [this] { return context(); });
        navigator = std::make_unique<Navigator>(host.get(), router.routeFactory(), QStringLiteral("/login"));
        // Default lookup answer: the user is found but has no stores. A test that needs stores
        // registers the same method and path again.
        service.on(QStringLiteral("GET"), QStringLiteral("auth/user-stores"),
                   FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true}, {QStringLiteral("stores"), QJsonArray{}}}));
    }
    void TearDown() override
    {
        // Open sheets are top-level windows outside the host, so destroying the host is not relied
        // on to remove them.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != host.get() && w->inherits("QDialog"))
                delete w;
        // The navigator works on the raw host pointer and pages receive a raw bloc pointer, hence
        // navigator, then host, then bloc.
        navigator.reset();
        host.reset();
        bloc.reset();
        // Runs pending deleteLater() calls now, while the shared stores are still set, instead of
        // during a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The locale outlives the fixture; without this a test that switched language would pass
        // it on to the next.
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")), *preferences);
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // The bloc and navigator are lent as raw pointers that stay owned by the fixture.
    AuthPageContext context() { return AuthPageContext{bloc.get(), repository, navigator.get()}; }

    // Opens a route as the first page and shows the window.
    QWidget *open(const QString &route, const QVariant &argument = {})
    {
        // The result of push() is not awaited here; the page is expected to be current as soon as
        // the call returns.
        detachRoute(navigator->push(route, argument));
        host->show();
        return navigator->currentPage();
    }
    QWidget *top() const { return navigator->currentPage(); }
    QString topName() const { return top() ? top()->objectName() : QString(); }
    QStringList stackNames() const
    {
        QStringList names;
        for (const RouteSettings &r : navigator->routes())
            names.append(r.name);
        return names;
    }
    // Searches below the current page unless given another root, such as a sheet. Returns null
    // when there is no page or no match of that type and name; the root itself is never matched.
    template <class T = QWidget> T *find(const char *name, QWidget *in = nullptr) const
    {
        QWidget *root = in ? in : top();
        return root ? root->findChild<T *>(QString::fromLatin1(name)) : nullptr;
    }
    // Sends key events, so textEdited fires as with a real user; setText() would emit only
    // textChanged.
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Texts of the toasts shown over the window and over open sheets.
    QStringList toasts() const
    {
        QStringList texts;
        // Toasts live in an overlay per anchor, so the host and each visible dialog are searched
        // separately. A card with two non-empty labels adds two texts.
        QList<QWidget *> anchors{AppMessage::anchorFor(host.get())};
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->inherits("QDialog") && w->isVisible())
                anchors.append(AppMessage::anchorFor(w));
        for (QWidget *anchor : anchors)
            for (QWidget *card : AppMessageOverlay::of(anchor)->toasts())
                for (QLabel *label : card->findChildren<QLabel *>())
                    if (!label->text().isEmpty())
                        texts.append(label->text());
        return texts;
    }
    // Already satisfied if the bloc is not loading at the call, so the action must have started
    // loading first.
    bool waitIdle()
    {
        return waitUntil([this] { return !std::holds_alternative<AuthLoading>(bloc->state()); });
    }

    // Declared first and therefore destroyed last, after the preferences object whose file lies
    // inside it.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<Preferences> preferences;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<AuthRepositoryImpl> repository;
    std::unique_ptr<AuthBloc> bloc;
    std::unique_ptr<QStackedWidget> host;
    AppRouter router;
    std::unique_ptr<Navigator> navigator;
};

} // namespace zv::testing
