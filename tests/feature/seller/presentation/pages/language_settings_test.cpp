/*
 * Checks the three places where the language shows or changes: the sheet opened over a widget, the
 * seller rail and the settings page. A click on a language tile or row is followed into the
 * translator, the locale service and the stored preference. The translator, locale service and
 * preferences are shared by the whole process, so tests set the language they start from or put
 * English back after a loop.
 */
#include "../../seller_page_fixture.h"

#include "feature/seller/presentation/pages/language_settings_page.h"
#include "feature/seller/presentation/widgets/language_sheet.h"
#include "feature/seller/presentation/widgets/seller_rail.h"

#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::spinFor;
using testing::waitUntil;

class LanguageTest : public testing::SellerShellFixture {
protected:
    // The wait's outcome is not checked, so after a timeout the result may be null or a sheet not
    // yet visible. Callers keep it in a QPointer, which turns null if the sheet is deleted on
    // closing.
    LanguageSheet *openSheet(QWidget *anchor)
    {
        QPointer<LanguageSheet> sheet = LanguageSheet::showFor(anchor);
        waitUntil([&] { return sheet && sheet->isVisible(); });
        return sheet;
    }
    // Counts a language as marked only when the tile and its mark label agree; a language without
    // a tile gives false.
    static bool marked(QWidget *sheet, const char *code)
    {
        QWidget *tile = sheet->findChild<QWidget *>(QStringLiteral("language_tile_") + QString::fromLatin1(code));
        return tile && tile->property("selected").toBool()
            && tile->findChild<QLabel *>(QStringLiteral("languageTileMark"))->property("marked").toBool();
    }
    static QString storedLanguage()
    {
        return appLanguagePref.get(Preferences::shared());
    }
};

TEST_F(LanguageTest, ChoosingTheCurrentLanguageOnlyClosesTheSheet)
{
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")));
    // Cleared after the locale is set, so a value found at the end can only have been written
    // while the sheet was in use.
    appLanguagePref.clear();
    QWidget host;
    host.resize(800, 600);
    host.show();
    QPointer<LanguageSheet> sheet = openSheet(&host);
    EXPECT_TRUE(marked(sheet, "km"));
    EXPECT_FALSE(marked(sheet, "en"));
    QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("language_tile_km")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("km"));
    EXPECT_EQ(storedLanguage(), QString()) << "nothing reloaded, nothing stored";
}

TEST_F(LanguageTest, ChoosingEnglishSwitchesTheTextsRecordsItAndSurvivesARestart)
{
    LocaleService::instance().updateLocale(QLocale(QStringLiteral("km")));
    signIn();
    SellerRail rail(permissions.get(), auth, {});
    rail.show();
    auto *logout = rail.findChild<QWidget *>(QStringLiteral("seller_logout_button_rail"));
    // Reads the label anew at each call, so the same helper gives the Khmer text before the choice
    // and the English one after it. It relies on the text being the button's last label.
    const auto logoutText = [&] { return logout->findChildren<QLabel *>().last()->text(); };
    EXPECT_EQ(logoutText(), t("common.logout"));
    const QString khmer = logoutText();

    QPointer<LanguageSheet> sheet = openSheet(&rail);
    QTest::mouseClick(sheet->findChild<QWidget *>(QStringLiteral("language_tile_en")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("en"));
    EXPECT_EQ(LocaleService::instance().languageCode(), QStringLiteral("en"));
    EXPECT_EQ(storedLanguage(), QStringLiteral("en"));
    EXPECT_EQ(logoutText(), QStringLiteral("Log out"));
    EXPECT_NE(logoutText(), khmer);
    EXPECT_EQ(rail.findChild<QLabel *>(QStringLiteral("sellerLanguageChip"))->text(), QStringLiteral("English"));

    // A new start reads the stored choice.
    LocaleService::instance().resetForTesting();
    // The translator and the system locale passed to `init` are both Khmer, so English can only
    // come back from the stored preference.
    Translator::instance().setLanguage(QStringLiteral("km"));
    LocaleService::instance().init(Preferences::shared(), QLocale(QLocale::Khmer));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("en"));
}

TEST_F(LanguageTest, TheCloseButtonClosesTheSheetWithoutAChange)
{
    QWidget host;
    host.show();
    QPointer<LanguageSheet> sheet = openSheet(&host);
    QTest::mouseClick(sheet->findChild<QToolButton *>(QStringLiteral("languageSheetClose")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_EQ(Translator::instance().language(), QStringLiteral("en"));
}

// A user who cannot read the current language still finds their own; the current one is marked,
// Arabic included when a desktop set to Arabic started the console in it.
TEST_F(LanguageTest, EveryLanguageIsNamedInItsOwnAndTheCurrentOneIsMarked)
{
    for (const char *code : {"en", "km", "ar"}) {
        SCOPED_TRACE(code);
        Translator::instance().setLanguage(QString::fromLatin1(code));
        QWidget host;
        host.resize(800, 600);
        host.show();
        QPointer<LanguageSheet> sheet = openSheet(&host);
        // Takes the second label of the tile as the name, so adding a label before it in the tile
        // would break this lookup.
        const auto nameOf = [&](const char *tile) {
            return sheet->findChild<QWidget *>(QStringLiteral("language_tile_") + QString::fromLatin1(tile))
                ->findChildren<QLabel *>()
                .at(1)
                ->text();
        };
        EXPECT_EQ(nameOf("en"), QStringLiteral("English"));
        EXPECT_EQ(nameOf("km"), QStringLiteral("ខ្មែរ"));
        EXPECT_TRUE(marked(sheet, code));
        // Arabic is offered only while it is the current language: the tile must be absent in the
        // `en` and `km` passes and present in the `ar` pass.
        EXPECT_EQ(sheet->findChild<QWidget *>(QStringLiteral("language_tile_ar")) != nullptr, qstrcmp(code, "ar") == 0);
        // Closes the sheet and lets queued events run while the host still exists, before the next
        // pass opens another one.
        sheet->reject();
        spinFor(0);
    }
    Translator::instance().setLanguage(QStringLiteral("en"));
}

TEST(LanguageMatching, TheCountryPartPlaysNoRole)
{
    EXPECT_TRUE(isSameLanguage(QStringLiteral("en_AU"), QStringLiteral("en")));
    EXPECT_TRUE(isSameLanguage(QStringLiteral("km_KH"), QStringLiteral("km")));
    EXPECT_FALSE(isSameLanguage(QStringLiteral("en"), QStringLiteral("km")));
}

TEST_F(LanguageTest, ThePageClosesAfterAnyChoiceAndAppliesANewLanguage)
{
    appNavigator->push(QStringLiteral("/seller"));
    // The first pass picks the language already in use, the second a new one; both must lead back
    // to the route pushed above.
    for (const char *code : {"en", "km"}) {
        SCOPED_TRACE(code);
        auto *page = new LanguageSettingsPage(appNavigator.get());
        appNavigator->pushPage(page, RouteSettings{QStringLiteral("/language"), {}});
        appStack->show();
        QWidget *row = page->findChild<QWidget *>(QStringLiteral("languageRow_") + QString::fromLatin1(code));
        ASSERT_NE(row, nullptr);
        // `isVisibleTo` asks whether the check would show if the page did, so the result does not
        // depend on the page being on screen.
        EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("languageRow_en"))->findChild<QLabel *>(
                      QStringLiteral("languageRowCheck"))->isVisibleTo(page),
                  true);
        QTest::mouseClick(row, Qt::LeftButton);
        // Checked without waiting, so the row's click handler has to leave the page before it
        // returns.
        EXPECT_EQ(appNavigator->currentRoute().name, QStringLiteral("/seller"));
        EXPECT_EQ(Translator::instance().language(), QString::fromLatin1(code));
        // Back to English, because each pass expects the `en` row to carry the check when its page
        // is built.
        LocaleService::instance().updateLocale(QLocale(QStringLiteral("en")));
        spinFor(0);
    }
}

} // namespace
} // namespace zv
