/*
 * Checks that typed preferences fall back to their defaults, persist in their file and can be
 * cleared, and that a secret written to secure storage can be read back without appearing in that
 * file.
 */
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"

#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// A declaration names a key and its default; calls take the preferences to use, or go to the
// shared ones when none are given.
const Pref<bool> kSeen{"onboarding_seen", false};
const Pref<QString> kTerminal{"pos_terminal_id", QString()};

TEST(Preferences, TypedDeclarationsReadTheirDefaultUntilSetAndSurviveReopening)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/prefs.ini");
    {
        Preferences prefs(path);
        EXPECT_FALSE(kSeen.get(prefs));
        EXPECT_FALSE(kTerminal.isSet(prefs));
        kSeen.set(true, prefs);
        kTerminal.set(QStringLiteral("t-1"), prefs);
    }
    // A second object on the same path, made after the first is gone, so the values come from the
    // file.
    Preferences prefs(path);
    EXPECT_TRUE(kSeen.get(prefs));
    EXPECT_EQ(kTerminal.get(prefs), QStringLiteral("t-1"));
    kTerminal.clear(prefs);
    EXPECT_EQ(kTerminal.get(prefs), QString());
}

TEST(SecureStorage, TestsUseTheInMemoryStoreAndSecretsNeverReachThePreferencesFile)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<Preferences>(dir.path() + QStringLiteral("/prefs.ini"));
    auto secure = std::make_shared<InMemorySecureStorage>();
    Preferences::setShared(prefs);
    SecureStorage::setShared(secure);

    const QString secret = QStringLiteral("access-token-abc123");
    testing::await(SecureStorage::shared().write(QStringLiteral("auth_response"), secret));
    kSeen.set(true);
    // Forces pending changes out, since the file itself is read below.
    prefs->sync();

    EXPECT_EQ(testing::await(SecureStorage::shared().read(QStringLiteral("auth_response"))).value_or(QString()), secret);
    QFile file(prefs->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(secret.toUtf8()));

    testing::await(SecureStorage::shared().remove(QStringLiteral("auth_response")));
    EXPECT_FALSE(testing::await(SecureStorage::shared().read(QStringLiteral("auth_response"))).has_value());

    // A failing store must throw even for a key just removed, so that failure can't be mistaken
    // for absence.
    secure->setFailing(true);
    EXPECT_THROW(testing::await(SecureStorage::shared().read(QStringLiteral("auth_response"))), SecureStorageError);
    // The shared instances outlast this test, so they are reset before the temporary folder
    // disappears.
    Preferences::setShared(nullptr);
    SecureStorage::setShared(nullptr);
}

} // namespace
} // namespace zv
