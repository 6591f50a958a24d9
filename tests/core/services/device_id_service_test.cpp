/*
 * Checks that device ids are random version 4 UUIDs, and that an id is made once, kept in the
 * preferences and then reused. The service itself is one instance per process, which the last test
 * creates.
 */
#include "core/services/device_id_service.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

void expectVersion4(const QString &id)
{
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
    EXPECT_EQ(id.size(), 36);
    EXPECT_TRUE(form.match(id).hasMatch()) << qPrintable(id);
}

TEST(DeviceId, IsARandomVersion4Uuid)
{
    QSet<QString> seen;
    QSet<QChar> variants;
    for (int i = 0; i < 200; ++i) {
        const QString id = generateUuidV4();
        expectVersion4(id);
        // Index 19 is the first digit of the fourth group: 8 + 1 + 4 + 1 + 4 + 1.
        variants.insert(id.at(19));
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 200);
    EXPECT_EQ(variants.size(), 4) << "the variant digit should take all of 8, 9, a, b";
}

TEST(DeviceId, IsMadeOnceAndTheSameAfterARestart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    QString first;
    {
        // The block ends this object before the same file is opened again, as a restart would.
        Preferences prefs(path);
        first = DeviceIdService::loadOrCreate(prefs);
        expectVersion4(first);
    }
    Preferences restarted(path);
    EXPECT_EQ(DeviceIdService::loadOrCreate(restarted), first);
}

TEST(DeviceId, AnEmptyStoredIdIsReplaced)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.ini")));
    deviceIdPref.set(QString(), prefs);
    const QString id = DeviceIdService::loadOrCreate(prefs);
    expectVersion4(id);
    EXPECT_EQ(deviceIdPref.get(prefs), id);
}

TEST(DeviceId, TheServiceExistsOnlyAfterInitAndKeepsItsId)
{
    QTemporaryDir dir;
    Preferences prefs(dir.filePath(QStringLiteral("prefs.ini")));
    // Holds only while nothing earlier in the process has called init().
    EXPECT_EQ(DeviceIdService::instance(), nullptr);
    const DeviceIdService &service = DeviceIdService::init(prefs);
    EXPECT_EQ(DeviceIdService::instance(), &service);
    // With the stored id gone, a second init() that read the preferences again would make a new
    // one.
    deviceIdPref.clear(prefs);
    EXPECT_EQ(DeviceIdService::init(prefs).deviceId(), service.deviceId());
    EXPECT_FALSE(deviceIdPref.isSet(prefs)) << "later calls must not touch the preferences";
}

} // namespace
} // namespace zv
