/*
 * Builds the store data layer for tests: a real session, API client and repositories that talk to
 * a local scripted service. SetUp starts the service, installs fresh shared storage and then wires
 * the client to the service's base URL; signIn() afterwards saves a session through the real
 * AuthService. The JSON builders supply answer bodies whose default ids agree with that session.
 * The password gateway is a separate fake that tests can hold, refuse or fail.
 */
#pragma once

#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/auth/domain/repositories/auth_repository.h"
#include "feature/store/data/repositories/store_bakong_repository_impl.h"
#include "feature/store/data/repositories/store_repository_impl.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv::testing {

// The default id matches the default store of signIn(), so the body fits a request for stores/s1.
inline QJsonObject storeJson(const QString &id = QStringLiteral("s1"))
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), QStringLiteral("Psar Thmei Corner")},
                       {QStringLiteral("code"), QStringLiteral("PTC")},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("description"), QStringLiteral("Fresh fruit · ផ្លែឈើស្រស់")},
                       {QStringLiteral("address"), QStringLiteral("Street 130, Phnom Penh")},
                       {QStringLiteral("phone"), QStringLiteral("012 888 999")},
                       {QStringLiteral("contact_email"), QStringLiteral("corner@example.com")}};
}

inline QJsonObject bakongJson(const QString &id, const QString &accountId, const QString &fullName = QString(),
                              bool isDefault = false)
{
    QJsonObject out{{QStringLiteral("_id"), id},
                    {QStringLiteral("store_id"), QStringLiteral("s1")},
                    {QStringLiteral("account_id"), accountId},
                    {QStringLiteral("email"), QString(id + QStringLiteral("@bank.example"))},
                    {QStringLiteral("status"), QStringLiteral("active")},
                    {QStringLiteral("currency"), QStringLiteral("USD")},
                    {QStringLiteral("is_default"), isDefault}};
    // With no name the key is left out altogether, so a reader meets a missing full_name and not
    // an empty one.
    if (!fullName.isEmpty())
        out.insert(QStringLiteral("full_name"), fullName);
    return out;
}

// Only the password check of the sign-in gateway; it records what it was given.
class PasswordOnlyAuthRepository final : public AuthRepository {
public:
    QList<QString> passwords;
    bool verified = true;
    // Fixed when the object is made, 300 seconds ahead, and not moved by later checks; a test that
    // needs another expiry assigns it.
    QDateTime expiresAt = QDateTime::currentDateTimeUtc().addSecs(300);
    bool fail = false;
    // While set, the check waits for its timer: the test decides when it answers.
    std::shared_ptr<QTimer> hold;

    QCoro::Task<VerifyPasswordForSensitiveOpsResult>
    verifyPasswordForSensitiveOps(VerifyPasswordForSensitiveOpsRequest request) override
    {
        // Recorded before any wait, so a test can see the password while the check is still held.
        passwords.append(request.password);
        // The local copy keeps the timer alive while the coroutine is suspended, even if the test
        // clears or replaces hold meanwhile.
        if (std::shared_ptr<QTimer> gate = hold)
            co_await qCoro(gate.get(), &QTimer::timeout);
        // Read after the wait, as are verified and expiresAt, so a test may decide the outcome
        // while the check is held.
        if (fail)
            throw std::runtime_error("network down");
        co_return VerifyPasswordForSensitiveOpsResult{verified, expiresAt};
    }
    // This and the methods below are plain functions without co_await or co_return, so they throw
    // at the call itself and not when the task is awaited.
    QCoro::Task<AuthResponse> login(LoginRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<UserStoresResult> getUserStores(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> selectStore(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> registerStore(RegisterRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> verifyOtp(VerifyOTPRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<> resendEmailVerification(ResendEmailVerificationRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> updateProfile(UpdateProfileRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> verifyMfa(QString, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> forgotPassword(ForgotPasswordRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> verifyResetOtp(VerifyResetOtpRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<AuthResponse> resetPassword(ResetPasswordRequest) override { throw std::logic_error("unused"); }
};

// The session, the preferences and both repositories over a scripted service.
class StoreServiceFixture : public ::testing::Test {
protected:
    // The service starts first because its base URL goes into the client's settings. Preferences
    // and secure storage are shared by the whole process, so each test installs its own before the
    // session is made.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        session = std::make_shared<AuthService>();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(session, settings);
        stores = std::make_shared<StoreRepositoryImpl>(client);
        bakong = std::make_shared<StoreBakongRepositoryImpl>(client);
    }
    // The repositories let go of the client before the fixture does, and the shared storage is
    // cleared last so that the next test does not inherit it.
    void TearDown() override
    {
        stores.reset();
        bakong.reset();
        client.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }
    // Waits until the session is saved, so requests made afterwards run signed in. Pass nullptr
    // for a user without a store: the store_id key is then absent.
    void signIn(const char *storeId = "s1")
    {
        QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")},       {QStringLiteral("user_name"), QStringLiteral("dara")},
                         {QStringLiteral("first_name"), QStringLiteral("Dara")}, {QStringLiteral("last_name"), QStringLiteral("Keo")},
                         {QStringLiteral("email"), QStringLiteral("a@b.c")},     {QStringLiteral("user_type"), QStringLiteral("store")}};
        if (storeId)
            user.insert(QStringLiteral("store_id"), QString::fromLatin1(storeId));
        await(session->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                    {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                    {QStringLiteral("user"), user}}));
    }

    // Declared first and so destroyed last: the folder with the preferences file is removed after
    // the other members are gone.
    QTemporaryDir dir;
    FakeService service;
    std::shared_ptr<AuthService> session;
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<StoreRepositoryImpl> stores;
    std::shared_ptr<StoreBakongRepositoryImpl> bakong;
};

} // namespace zv::testing
