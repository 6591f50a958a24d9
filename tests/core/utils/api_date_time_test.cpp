/*
 * Checks how date values from the service are read into local time and how local times are written
 * back as UTC text, a zone offset or a display form. The fixture sets the process time zone to a
 * fixed +07:00 through the TZ variable, so the expected hours hold on whatever machine runs them.
 * Expected instants are mostly built in UTC by a small helper, and the local side is checked
 * through the time specification or the clock time.
 */
#include "core/utils/api_date_time.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <gtest/gtest.h>

#include <ctime>

namespace zv {
namespace {

// Every case runs in Cambodia's zone (+07:00, no daylight saving).
class ApiDateTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Kept apart from the value, because an unset TZ and an empty one both read as an empty
        // array but must be restored differently.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "Asia/Phnom_Penh");
        // The C library reads TZ again when tzset is called, so it follows each change of the
        // variable.
        tzset();
    }
    void TearDown() override
    {
        if (m_hadTz)
            qputenv("TZ", m_oldTz);
        else
            qunsetenv("TZ");
        tzset();
    }
    bool m_hadTz = false;
    QByteArray m_oldTz;
};

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // QDateTime compares instants, so a UTC value built here equals the same moment in local time.
    // That is why tests check timeSpec separately.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST_F(ApiDateTimeTest, ReadsServiceTextsAsUtcUnlessTheyCarryAZone)
{
    // An offset is taken off to reach UTC: 07:08:09 at +07:00 is 00:08:09, and at -01:30 it is
    // 08:38:09. Fractions end up as milliseconds, so .123456 gives 123 and .5 gives 500.
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-05 07:08:09", utc(2024, 3, 5, 7, 8, 9)},
        {"2024-03-05T07:08:09", utc(2024, 3, 5, 7, 8, 9)},
        {"2024-03-05T07:08:09Z", utc(2024, 3, 5, 7, 8, 9)},
        {"2024-03-05T07:08:09+07:00", utc(2024, 3, 5, 0, 8, 9)},
        {"2024-03-05T07:08:09-0130", utc(2024, 3, 5, 8, 38, 9)},
        {"2024-03-05T07:08:09.123456Z", utc(2024, 3, 5, 7, 8, 9, 123)},
        {"2024-03-05T07:08:09.5", utc(2024, 3, 5, 7, 8, 9, 500)},
        {"2024-03-05", utc(2024, 3, 5)},
        {"  2024-03-05T07:08Z  ", utc(2024, 3, 5, 7, 8)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = parseApiDateTime(QVariant(QString::fromLatin1(c.text)));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, c.expected);
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
    }
}

TEST_F(ApiDateTimeTest, GivesNothingForValuesThatAreNoDate)
{
    // 30 February and hour 25 have the right shape but name no real time, so they must give
    // nothing and not roll over to the next day.
    const QVariant values[] = {QVariant(), QVariant(QString()), QVariant(QStringLiteral("   ")),
                               QVariant(QStringLiteral("not a date")), QVariant(QStringLiteral("2024-02-30")),
                               QVariant(QStringLiteral("2024-03-05T25:00")), QVariant(1.5),
                               QVariant(QVariantMap{{QStringLiteral("a"), 1}}),
                               QVariant(qint64(8'640'000'000'000'001LL))};
    for (const QVariant &v : values) {
        SCOPED_TRACE(v.toString().toStdString());
        EXPECT_EQ(parseApiDateTime(v), std::nullopt);
    }
}

TEST_F(ApiDateTimeTest, ReadsMillisecondsAndDateTimesAsLocalTime)
{
    // Zero is a valid instant and must not be taken for a missing value; the epoch falls at 07:00
    // local time.
    const auto zero = parseApiDateTime(QVariant(qint64(0)));
    ASSERT_TRUE(zero);
    EXPECT_EQ(*zero, utc(1970, 1, 1));
    EXPECT_EQ(zero->time(), QTime(7, 0));

    // A whole JSON number is read as milliseconds since the epoch, while a fractional one and an
    // absent key give nothing.
    const QJsonObject json = QJsonDocument::fromJson(R"({"int":1709622489000,"frac":1.5,"text":"2024-03-05"})").object();
    EXPECT_EQ(parseApiDateTime(json.value(QLatin1String("int"))), utc(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(parseApiDateTime(json.value(QLatin1String("frac"))), std::nullopt);
    EXPECT_EQ(parseApiDateTime(json.value(QLatin1String("text"))), utc(2024, 3, 5));
    EXPECT_EQ(parseApiDateTime(json.value(QLatin1String("missing"))), std::nullopt);

    const auto fromDateTime = parseApiDateTime(QVariant(utc(2024, 1, 1, 12)));
    ASSERT_TRUE(fromDateTime);
    EXPECT_EQ(fromDateTime->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(fromDateTime->time(), QTime(19, 0));
}

TEST_F(ApiDateTimeTest, WritesUtcWithMilliseconds)
{
    // 14:07 local less seven hours is 07:07 UTC. The milliseconds keep three digits even when they
    // are zero, and 7 is written as 007.
    EXPECT_EQ(toApiUtcString(QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::LocalTime)),
              QStringLiteral("2024-03-05T07:07:00.000Z"));
    EXPECT_EQ(toApiUtcString(utc(2024, 12, 31, 23, 59, 59, 7)), QStringLiteral("2024-12-31T23:59:59.007Z"));
}

TEST_F(ApiDateTimeTest, KnowsTheLocalOffset)
{
    EXPECT_EQ(currentTzOffset(), QStringLiteral("+07:00"));
    // Covers a negative offset with a half hour. Both results are accepted because daylight saving
    // makes the answer depend on the day the test runs; TearDown restores the zone.
    qputenv("TZ", "America/St_Johns");
    tzset();
    const QString newfoundland = currentTzOffset();
    EXPECT_TRUE(newfoundland == u"-03:30" || newfoundland == u"-02:30") << qPrintable(newfoundland);
}

TEST_F(ApiDateTimeTest, FormatsTheStandardDisplayForm)
{
    // A default-constructed QLocale copies the current default, which is put back below. The month
    // name depends on the locale, so English is set for the check, and 07:08 UTC shows as 14:08.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(toStandardDateTime(utc(2024, 3, 5, 7, 8)), QStringLiteral("05 Mar 2024, 14:08"));
    QLocale::setDefault(previous);
}

} // namespace
} // namespace zv
