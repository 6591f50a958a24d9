/*
 * Checks that the store's clock reports time in the store's zone while the machine is set to
 * another one, and that scoped overrides nest. The fixture changes the TZ variable of the whole
 * process, so it has to be put back after each test.
 */
#include "core/utils/store_clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace zv {
namespace {

// The machine set to a zone far from the store's, restored after.
class StoreClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Remembered separately because qgetenv returns an empty array both for an unset variable
        // and for an empty one.
        m_hadTz = qEnvironmentVariableIsSet("TZ");
        m_oldTz = qgetenv("TZ");
        qputenv("TZ", "America/St_Johns");
        // The C library keeps its own copy of the zone and rereads TZ here.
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

private:
    bool m_hadTz = false;
    QByteArray m_oldTz;
};

const QDateTime kSold(QDate(2026, 3, 5), QTime(3, 58), Qt::UTC);

TEST_F(StoreClockTest, TellsThePhnomPenhTimeWhateverTheMachinesZone)
{
    EXPECT_EQ(StoreClock::zone().id(), QByteArrayLiteral("Asia/Phnom_Penh"));
    EXPECT_EQ(StoreClock::tzOffset(), QStringLiteral("+07:00"));
    // 03:58 UTC plus seven hours is 10:58 on the same day.
    const QDateTime shown = StoreClock::inStoreZone(kSold);
    EXPECT_EQ(shown.toString(QStringLiteral("dd/MM/yyyy HH:mm")), QStringLiteral("05/03/2026 10:58"));
    EXPECT_EQ(shown, kSold); // the same instant
    EXPECT_FALSE(StoreClock::inStoreZone(QDateTime()).isValid());
    EXPECT_EQ(StoreClock::now().offsetFromUtc(), 7 * 3600);
}

TEST_F(StoreClockTest, AnOverrideReplacesTimeAndZoneUntilItGoes)
{
    {
        // 03:58 less three and a half hours is 00:28.
        const StoreClock::Override outer([] { return kSold; }, QTimeZone(-(3 * 3600 + 1800)));
        EXPECT_EQ(StoreClock::now().toString(QStringLiteral("HH:mm")), QStringLiteral("00:28"));
        EXPECT_EQ(StoreClock::tzOffset(), QStringLiteral("-03:30"));
        {
            // Only the zone is given here, with an empty time function; 03:58 plus 5:30 is 09:28.
            const StoreClock::Override inner({}, QTimeZone(5 * 3600 + 1800));
            EXPECT_EQ(StoreClock::tzOffset(), QStringLiteral("+05:30"));
            EXPECT_EQ(StoreClock::inStoreZone(kSold).toString(QStringLiteral("HH:mm")), QStringLiteral("09:28"));
        }
        // The end of the inner override brings back the outer one, not the default zone.
        EXPECT_EQ(StoreClock::tzOffset(), QStringLiteral("-03:30"));
    }
    EXPECT_EQ(StoreClock::zone().id(), QByteArrayLiteral("Asia/Phnom_Penh"));
}

} // namespace
} // namespace zv
