/*
 * Checks how money, counts, percentages and dates are written for display in English, Khmer and
 * Arabic. The language is shared state in the Translator singleton: usd, count, ltrRun, shortDate
 * and shortDateTime follow it, so a test sets it before relying on it, while the date functions
 * ending in In take a language code instead. Dollar amounts come in as whole cents. The last test
 * converts written dates between languages through dateTextIn, using the same writers for both the
 * input and the expected text.
 */
#include "core/utils/display_format.h"

#include "core/services/translator.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>

namespace zv::fmt {
namespace {

class DisplayFormat : public ::testing::Test {
protected:
    // The singleton outlives the fixture, so a language left on Arabic or Khmer would change what
    // later tests in the same process see.
    void TearDown() override { Translator::instance().setLanguage(QStringLiteral("en")); }
};

TEST_F(DisplayFormat, AmountsAreGroupedWithTheSignBeforeTheCurrencySign)
{
    Translator::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(usd(107040), QStringLiteral("$1,070.40"));
    EXPECT_EQ(usd(13040525), QStringLiteral("$130,405.25"));
    EXPECT_EQ(usd(100001284499), QStringLiteral("$1,000,012,844.99"));
    EXPECT_EQ(usd(-300), QStringLiteral("-$3.00"));
    EXPECT_EQ(usd(133355, Sign::always), QStringLiteral("+$1,333.55"));
    // Zero gets no plus sign even when a sign is asked for.
    EXPECT_EQ(usd(0, Sign::always), QStringLiteral("$0.00"));
    EXPECT_EQ(usd(5), QStringLiteral("$0.05"));
    // The smallest qint64 has no positive counterpart, so negating it before grouping the digits
    // would overflow.
    EXPECT_EQ(usd(std::numeric_limits<qint64>::min()), QStringLiteral("-$92,233,720,368,547,758.08"));
    EXPECT_EQ(riel(41000), QStringLiteral("\u17DB41,000"));
    EXPECT_EQ(riel(-500), QStringLiteral("-\u17DB500"));
    EXPECT_EQ(count(1200), QStringLiteral("1,200"));
    EXPECT_EQ(count(64210), QStringLiteral("64,210"));
    EXPECT_EQ(count(-1284), QStringLiteral("-1,284"));
    EXPECT_EQ(count(999), QStringLiteral("999"));
    EXPECT_EQ(number(16.5), QStringLiteral("16.5"));
    EXPECT_EQ(number(4100.0), QStringLiteral("4,100"));
    // This rounds to zero, and the minus has to go with the lost digits, or the text would read
    // -0.
    EXPECT_EQ(number(-0.001), QStringLiteral("0"));
    EXPECT_EQ(percent(16.5), QStringLiteral("16.5%"));
}

TEST_F(DisplayFormat, EveryLanguageWritesLatinDigitsAndArabicKeepsAmountsLeftToRight)
{
    for (const char *language : {"km", "ar"}) {
        Translator::instance().setLanguage(QString::fromLatin1(language));
        QString shown = usd(-128475);
        // Direction marks are invisible; removing them leaves the digits, separators and sign to
        // compare, the same for both languages.
        shown.remove(QChar(0x200E)).remove(QChar(0x200F));
        EXPECT_EQ(shown, QStringLiteral("-$1,284.75")) << language;
        EXPECT_EQ(count(1284).remove(QChar(0x200E)).remove(QChar(0x200F)), QStringLiteral("1,284")) << language;
    }
    Translator::instance().setLanguage(QStringLiteral("ar"));
    // A label holding only a figure reads as right to left (it aligns with its neighbours); the
    // figure itself stays a left-to-right run.
    EXPECT_TRUE(usd(100).isRightToLeft());
    EXPECT_TRUE(count(5).isRightToLeft());
    EXPECT_TRUE(usd(100).endsWith(QChar(0x200E)));
    // In Arabic the run is U+200F, U+200E, the text, U+200E: the first mark sets the direction of
    // the whole text, the inner pair keeps the figure in order.
    EXPECT_EQ(ltrRun(QStringLiteral("SKU-1")),
              QString(QString(QChar(0x200F)) + QChar(0x200E) + QStringLiteral("SKU-1") + QChar(0x200E)));
    Translator::instance().setLanguage(QStringLiteral("km"));
    EXPECT_EQ(ltrRun(QStringLiteral("SKU-1")), QStringLiteral("SKU-1"));
}

TEST_F(DisplayFormat, DatesHaveOneShortAndOneLongFormPerLanguage)
{
    const QDate day(2026, 12, 17);
    EXPECT_EQ(shortDateIn(QStringLiteral("en"), day), QStringLiteral("17 Dec 2026"));
    EXPECT_EQ(longDateIn(QStringLiteral("en"), day), QStringLiteral("Thursday, 17 December 2026"));
    EXPECT_EQ(monthYearIn(QStringLiteral("en"), day), QStringLiteral("December 2026"));
    EXPECT_EQ(shortDateIn(QStringLiteral("km"), day), QStringLiteral("17 ធ្នូ 2026"));
    EXPECT_EQ(longDateIn(QStringLiteral("km"), day), QStringLiteral("ព្រហស្បតិ៍ 17 ធ្នូ 2026"));
    EXPECT_EQ(monthYearIn(QStringLiteral("km"), QDate(2026, 10, 1)), QStringLiteral("តុលា 2026"));
    EXPECT_EQ(shortDateIn(QStringLiteral("ar"), day), QStringLiteral("17 ديسمبر 2026"));
    EXPECT_TRUE(longDateIn(QStringLiteral("ar"), day).startsWith(QStringLiteral("الخميس")));
    // One-digit days are padded to two places.
    EXPECT_EQ(shortDateIn(QStringLiteral("en"), QDate(2026, 12, 7)), QStringLiteral("07 Dec 2026"));
    EXPECT_TRUE(shortDateIn(QStringLiteral("en"), QDate()).isEmpty());

    Translator::instance().setLanguage(QStringLiteral("km"));
    EXPECT_EQ(shortDate(day), QStringLiteral("17 ធ្នូ 2026"));
    const QDateTime moment(day, QTime(14, 5));
    // Khmer joins date and time with a space, English with a comma and a space.
    EXPECT_EQ(shortDateTime(moment), QStringLiteral("17 ធ្នូ 2026 14:05"));
    Translator::instance().setLanguage(QStringLiteral("en"));
    EXPECT_EQ(shortDateTime(moment), QStringLiteral("17 Dec 2026, 14:05"));
    EXPECT_TRUE(shortDateTime(QDateTime()).isEmpty());
}

// A date already shown is written again in the language switched to: every form, every pair of
// languages; any other text is left alone.
TEST_F(DisplayFormat, ADateShownInOneLanguageIsWrittenAgainInAnother)
{
    const QDate date(2026, 12, 7);
    const QTime at(14, 5);
    const QStringList languages{QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("ar")};
    for (const QString &from : languages) {
        for (const QString &to : languages) {
            if (from == to)
                continue;
            EXPECT_EQ(dateTextIn(from, to, shortDateIn(from, date)), shortDateIn(to, date)) << from.toStdString() << to.toStdString();
            EXPECT_EQ(dateTextIn(from, to, longDateIn(from, date)), longDateIn(to, date)) << from.toStdString() << to.toStdString();
            EXPECT_EQ(dateTextIn(from, to, monthYearIn(from, date)), monthYearIn(to, date)) << from.toStdString() << to.toStdString();
            // shortDateTime takes no language, so the singleton is switched to write the source
            // text and again for the expected one.
            Translator::instance().setLanguage(from);
            const QString moment = shortDateTime(QDateTime(date, at));
            Translator::instance().setLanguage(to);
            EXPECT_EQ(dateTextIn(from, to, moment), shortDateTime(QDateTime(date, at))) << from.toStdString() << to.toStdString();
        }
    }
    // 2026 is not a leap year: text in the right shape must still name a real day to be converted.
    EXPECT_EQ(dateTextIn(QStringLiteral("en"), QStringLiteral("km"), QStringLiteral("29 Feb 2026")), std::nullopt) << "no such day";
    // The whole text has to be a date; a year or a valid date inside longer text gives nullopt.
    for (const char *other : {"Order 2026", "1,284 items", "07 Dec 2026 extra", "Room 12, floor 2026", ""})
        EXPECT_EQ(dateTextIn(QStringLiteral("en"), QStringLiteral("km"), QString::fromLatin1(other)), std::nullopt) << other;
}

} // namespace
} // namespace zv::fmt
