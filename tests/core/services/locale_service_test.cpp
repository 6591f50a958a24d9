/*
 * Checks how the interface language is picked at start, changed, stored and restored.
 * LocaleService and Translator are process-wide objects that must agree on the language, so the
 * tests read both after init and put them back between runs. The stored choice lives in a
 * preferences file in a temporary directory, which several Preferences objects can open in turn.
 */
#include "core/services/locale_service.h"

#include "core/services/translator.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

class LocaleServiceTest : public ::testing::Test {
protected:
    void SetUp() override { LocaleService::instance().resetForTesting(); }
    void TearDown() override
    {
        LocaleService::instance().resetForTesting();
        Translator::instance().setLanguage(QStringLiteral("en"));
    }
    // Opens the same file on each call, which is how a test reaches values stored through an
    // earlier object.
    std::unique_ptr<Preferences> openPrefs() const
    {
        return std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
    }
    QTemporaryDir m_dir;
};

// Khmer, English and Arabic systems start in their own language; French and the C locale fall back
// to "en".
TEST_F(LocaleServiceTest, WithoutAStoredChoiceTheInterfaceAndTheServiceStartInTheSameLanguage)
{
    const struct {
        QLocale system;
        const char *expected;
    } cases[] = {
        {QLocale(QLocale::Khmer, QLocale::Cambodia), "km"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "en"},
        {QLocale(QLocale::Arabic, QLocale::Egypt), "ar"},
        {QLocale(QLocale::French, QLocale::France), "en"},
        {QLocale::c(), "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.system.name().toStdString());
        // The rows share one test and one file, so the state in memory is reset here. The file
        // needs no reset because init stores nothing.
        LocaleService::instance().resetForTesting();
        Translator::instance().setLanguage(QStringLiteral("en"));
        auto prefs = openPrefs();
        LocaleService::instance().init(*prefs, c.system);
        EXPECT_EQ(LocaleService::instance().languageCode(), QLatin1String(c.expected));
        EXPECT_EQ(Translator::instance().language(), QLatin1String(c.expected));
        EXPECT_EQ(LocaleService::instance().isKhmer(), qstrcmp(c.expected, "km") == 0);
        EXPECT_TRUE(appLanguagePref.get(*prefs).isEmpty()) << "a guess is not a choice: nothing is stored";
    }
}

// The comparison is exact, without folding case or cutting off a region. Calling init again
// without a reset must take up the newly stored code, as the rows go from false to true and back.
TEST_F(LocaleServiceTest, OnlyTheExactCodeKmIsKhmer)
{
    const struct {
        const char *stored;
        bool khmer;
    } cases[] = {{"en", false}, {"km", true}, {"KM", false}, {"km_KH", false}, {"ar", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        auto prefs = openPrefs();
        appLanguagePref.set(QString::fromLatin1(c.stored), *prefs);
        LocaleService::instance().init(*prefs);
        EXPECT_EQ(LocaleService::instance().isKhmer(), c.khmer);
    }
}

TEST_F(LocaleServiceTest, AChosenLanguageIsStoredAndRestoredInBothPlacesAfterARestart)
{
    {
        auto prefs = openPrefs();
        LocaleService::instance().init(*prefs);
        LocaleService::instance().updateLocale(QLocale(QLocale::English), *prefs);
        EXPECT_FALSE(LocaleService::instance().isKhmer());
        LocaleService::instance().updateLocale(QLocale(QLocale::Khmer, QLocale::Cambodia), *prefs);
        EXPECT_TRUE(LocaleService::instance().isKhmer());
        LocaleService::instance().updateLocale(QLocale(QLocale::Arabic), *prefs);
        // Writes the last choice to disk before the file is opened again.
        prefs->sync();
    }
    // A restart: fresh state, a new preferences object over the same file.
    LocaleService::instance().resetForTesting();
    // Differs from the expected "ar", so the value read below can only come from init.
    Translator::instance().setLanguage(QStringLiteral("en"));
    auto prefs = openPrefs();
    LocaleService::instance().init(*prefs);
    EXPECT_EQ(LocaleService::instance().languageCode(), QStringLiteral("ar"));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("ar"));
}

} // namespace
} // namespace zv
