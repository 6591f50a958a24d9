/*
 * Checks the lookup of texts by language, the loading of languages at once or on demand, the
 * storage of texts in TranslatorTexts, and the effect of a language switch on the whole
 * application. The fixture tests work on the shared Translator::instance(), which t() reads and
 * which drives the layout direction and the default QLocale. Tests that need a known starting
 * state build a Translator of their own instead.
 */
#include "core/services/translator.h"

#include "core/utils/api_date_time.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto &tr = Translator::instance();
        tr.insert(QStringLiteral("en"), {{QStringLiteral("test.greeting"), QStringLiteral("Hello {name}, {count} items")},
                                         {QStringLiteral("test.only_en"), QStringLiteral("English only")}});
        // Khmer has no test.only_en, which leaves a key that only the English fallback can answer.
        tr.insert(QStringLiteral("km"), {{QStringLiteral("test.greeting"), QStringLiteral("សួស្តី {name}")}});
        // The instance outlives each test, so the language found here is put back in TearDown();
        // the inserted texts remain.
        previous = tr.language();
    }
    void TearDown() override { Translator::instance().setLanguage(previous); }
    QString previous;
};

TEST_F(TranslatorTest, LooksUpTheCurrentLanguageThenEnglishThenTheKey)
{
    auto &tr = Translator::instance();
    tr.setLanguage(QStringLiteral("km"));
    EXPECT_EQ(t("test.greeting", {{"name", QStringLiteral("Dara")}}), QStringLiteral("សួស្តី Dara"));
    EXPECT_EQ(t("test.only_en"), QStringLiteral("English only"));
    EXPECT_EQ(t("test.missing"), QStringLiteral("test.missing"));
}

TEST_F(TranslatorTest, FillsNamedPlaceholdersWithTextAndNumbers)
{
    Translator::instance().setLanguage(QStringLiteral("en"));
    // The number 3 is passed as it is and turned into text by the lookup.
    EXPECT_EQ(t(QStringLiteral("test.greeting"), {{"name", QStringLiteral("Sok")}, {"count", 3}}),
              QStringLiteral("Hello Sok, 3 items"));
}

// The console reads English and the language in use at start, and another language only when
// it is chosen; its texts are all there before the switch.
TEST(TranslatorOnDemandTest, ReadsALanguageWhenItIsChosen)
{
    // A new instance holds nothing that other tests have inserted or loaded, so what it has comes
    // from loadOnDemand() alone.
    Translator fresh;
    fresh.loadOnDemand();
    const QString key = QStringLiteral("common.retry");
    ASSERT_TRUE(fresh.hasInLanguage(QStringLiteral("en"), key));
    EXPECT_FALSE(fresh.hasInLanguage(QStringLiteral("km"), key));
    EXPECT_FALSE(fresh.hasInLanguage(QStringLiteral("ar"), key));

    fresh.setLanguage(QStringLiteral("km"));
    ASSERT_TRUE(fresh.hasInLanguage(QStringLiteral("km"), key));
    // translate() would return the English text if Khmer were missing, so the two must differ to
    // show that the Khmer one is used.
    EXPECT_NE(fresh.translate(key), fresh.textIn(QStringLiteral("en"), key).value_or(QString()));
    EXPECT_FALSE(fresh.hasInLanguage(QStringLiteral("ar"), key));

    // In contrast, load() brings in every supported language without any being chosen.
    Translator all;
    all.load();
    for (const QString &language : Translator::supportedLanguages())
        EXPECT_TRUE(all.hasInLanguage(language, key)) << qPrintable(language);
}

TEST_F(TranslatorTest, TheCompiledInFilesOfAllThreeLanguagesLoad)
{
    // The files are resources; a broken one would silently show keys everywhere.
    auto &tr = Translator::instance();
    tr.load();
    // The ":/" prefix makes Qt look in the resources built into the program, not in a folder on
    // disk.
    for (const QString &code : Translator::supportedLanguages())
        EXPECT_TRUE(QFile::exists(u":/assets/translations/" % code % u".json")) << code.toStdString();
}

} // namespace
} // namespace zv

namespace zv {
namespace {

TEST(TranslatorTextsTest, FindsEveryTextByItsWholeKeyAndNothingElse)
{
    // The keys "pos", "pos.cart" and "pos.cart.empty" each begin with the one before, so a match
    // on a prefix would return the wrong text. "a" has an empty text, which must still count as
    // found, and one key and some texts go beyond ASCII.
    QHash<QString, QString> source{{QStringLiteral("pos.cart"), QStringLiteral("Cart")},
                                   {QStringLiteral("pos.cart.empty"), QStringLiteral("Nothing yet")},
                                   {QStringLiteral("pos"), QStringLiteral("Point of sale")},
                                   {QStringLiteral("a"), QString()},
                                   {QStringLiteral("ល.ក"), QStringLiteral("ខ្មែរ {n}")},
                                   {QStringLiteral("z.last"), QStringLiteral("Ω")}};
    const TranslatorTexts texts(source);
    EXPECT_EQ(texts.size(), source.size());
    // Comparing with an optional keeps a found but empty text apart from a key that isn't there.
    for (auto it = source.cbegin(); it != source.cend(); ++it)
        EXPECT_EQ(texts.find(it.key()), std::optional<QString>(it.value())) << it.key().toStdString();
    // These are near misses: the empty key, keys cut short such as "pos.car", one that runs past a
    // whole key, and "zz", which only shares its first letter with "z.last".
    for (const char *missing : {"", "p", "pos.", "pos.car", "pos.cart.empty.x", "zz", "ល"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(missing))) << missing;
    EXPECT_EQ(texts.toHash(), source);
    // A default-constructed object has no texts and can still be searched.
    EXPECT_FALSE(TranslatorTexts().find(QStringLiteral("pos")).has_value());
}

TEST(TranslatorTextsTest, InsertedTextsJoinAndReplaceTheLoadedOnes)
{
    Translator tr;
    tr.insert(QStringLiteral("en"), {{QStringLiteral("k.one"), QStringLiteral("One")}, {QStringLiteral("k.two"), QStringLiteral("Two")}});
    // The second insert merges key by key: "k.two" changes from "One"'s neighbour "Two" to "Deux",
    // "k.three" is added and "k.one" stays.
    tr.insert(QStringLiteral("en"), {{QStringLiteral("k.two"), QStringLiteral("Deux")}, {QStringLiteral("k.three"), QStringLiteral("Three")}});
    EXPECT_EQ(tr.translate(QStringLiteral("k.one")), QStringLiteral("One"));
    EXPECT_EQ(tr.translate(QStringLiteral("k.two")), QStringLiteral("Deux"));
    EXPECT_EQ(tr.translate(QStringLiteral("k.three")), QStringLiteral("Three"));
    // textIn() looks in the named language alone, whereas translate() falls back to English.
    EXPECT_EQ(tr.textIn(QStringLiteral("km"), QStringLiteral("k.one")), std::nullopt);
}

// The balance and dates read in the interface language, and Arabic reads from the right; a
// switch away brings the Latin digits and the left-to-right order back.
TEST_F(TranslatorTest, TheLanguageSetsTheNumberFormatsAndTheReadingDirection)
{
    // U+0660 to U+0669 are the Arabic-Indic digits 0 to 9.
    const auto hasArabicDigit = [](const QString &text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'\u0660' && c <= u'\u0669'; });
    };
    const QDateTime when(QDate(2026, 3, 14), QTime(9, 30));
    // Arabic comes twice in the rows below, so that leaving it is checked both towards English and
    // towards Khmer.
    struct Case {
        const char *language;
        Qt::LayoutDirection direction;
        bool arabicDigits;
    };
    // One digit style in every language: Arabic writes Latin digits too, as amounts and fields do.
    for (const Case &c : {Case{"ar", Qt::RightToLeft, false}, Case{"en", Qt::LeftToRight, false},
                          Case{"ar", Qt::RightToLeft, false}, Case{"km", Qt::LeftToRight, false}}) {
        SCOPED_TRACE(c.language);
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(QGuiApplication::layoutDirection(), c.direction);
        // QLocale() without arguments is the application's default locale, so this sees what
        // setLanguage() set.
        EXPECT_EQ(hasArabicDigit(QLocale().toString(18425)), c.arabicDigits) << QLocale().toString(18425).toStdString();
        EXPECT_EQ(hasArabicDigit(toStandardDateTime(when)), c.arabicDigits) << toStandardDateTime(when).toStdString();
        // The group separator is taken out first, since English writes 18425 as "18,425" and other
        // locales may use another sign.
        if (!c.arabicDigits)
            EXPECT_TRUE(QLocale().toString(18425).remove(QLocale().groupSeparator()).contains(u"18425"));
    }
}

// A translator of its own (a test's) leaves the application's formats alone.
TEST_F(TranslatorTest, AnOwnTranslatorLeavesTheApplicationAlone)
{
    // The application starts from left to right here, so an Arabic switch that leaked out of the
    // separate translator would show as a changed direction.
    Translator::instance().setLanguage(QStringLiteral("en"));
    Translator own;
    own.setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

} // namespace
} // namespace zv
