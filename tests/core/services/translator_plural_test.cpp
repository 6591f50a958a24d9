/*
 * Checks how tPlural() chooses a form of a text from a count and the language in use, fills its
 * placeholders and falls back when a form is missing. The fixture puts its texts into the shared
 * Translator::instance(), and the tests steer tPlural() by switching that instance's language
 * before a call. TearDown() puts only the language back to English, not the texts.
 */
#include "core/services/translator.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

class PluralTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator &translator = Translator::instance();
        translator.insert(QStringLiteral("en"), {{QStringLiteral("test.items.one"), QStringLiteral("{count} item")},
                                                 {QStringLiteral("test.items.other"), QStringLiteral("{count} items in {where}")}});
        // Khmer gets "other" alone, so a count of 1 has to use it too.
        translator.insert(QStringLiteral("km"), {{QStringLiteral("test.items.other"), QStringLiteral("{count} មុខ")}});
        translator.insert(QStringLiteral("ar"), {{QStringLiteral("test.items.zero"), QStringLiteral("لا عناصر")},
                                                 {QStringLiteral("test.items.one"), QStringLiteral("عنصر واحد")},
                                                 {QStringLiteral("test.items.two"), QStringLiteral("عنصران")},
                                                 {QStringLiteral("test.items.few"), QStringLiteral("{count} عناصر")},
                                                 {QStringLiteral("test.items.many"), QStringLiteral("{count} عنصرًا")},
                                                 {QStringLiteral("test.items.other"), QStringLiteral("{count} عنصر")}});
    }
    void TearDown() override { Translator::instance().setLanguage(QStringLiteral("en")); }
};

TEST_F(PluralTextTest, EachLanguageUsesItsOwnForms)
{
    struct Case {
        const char *language;
        qint64 n;
        QString text;
    };
    // Arabic chooses by the last two digits: 103 ends in 03 and takes "few" (3 to 10), 11 takes
    // "many" (11 to 99), and 100 ends in 00 and takes "other".
    const QList<Case> cases{
        {"en", 1, QStringLiteral("1 item")},
        {"en", 0, QStringLiteral("0 items in shop")},
        {"en", 2, QStringLiteral("2 items in shop")},
        {"km", 1, QStringLiteral("1 មុខ")},
        {"ar", 0, QStringLiteral("لا عناصر")},
        {"ar", 2, QStringLiteral("عنصران")},
        {"ar", 103, QStringLiteral("103 عناصر")},
        {"ar", 11, QStringLiteral("11 عنصرًا")},
        {"ar", 100, QStringLiteral("100 عنصر")},
    };
    for (const Case &c : cases) {
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        // The count fills {count} without being passed as an argument; "where" goes to every case,
        // and forms without {where} ignore it.
        EXPECT_EQ(tPlural(QStringLiteral("test.items"), c.n, {{"where", QStringLiteral("shop")}}), c.text)
            << c.language << " " << c.n;
    }
}

TEST_F(PluralTextTest, AMissingFormFallsBackToOtherThenEnglish)
{
    Translator::instance().insert(QStringLiteral("en"), {{QStringLiteral("test.only.other"), QStringLiteral("{count} left")}});
    // Needs English as the current language: 1 asks for "one", which this key lacks, so "other"
    // answers.
    EXPECT_EQ(tPlural(QStringLiteral("test.only"), 1), QStringLiteral("1 left"));
    Translator::instance().setLanguage(QStringLiteral("km"));
    EXPECT_EQ(tPlural(QStringLiteral("test.only"), 4), QStringLiteral("4 left"));
    // With no form in either language the bare key comes back, without a form suffix.
    EXPECT_EQ(tPlural(QStringLiteral("test.nothing"), 4), QStringLiteral("test.nothing"));
}

} // namespace
} // namespace zv
