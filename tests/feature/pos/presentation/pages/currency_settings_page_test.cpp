/*
 * Drives the currency settings page through its widgets and checks what reaches an in-memory
 * repository. The fixture registers that repository with the service locator and grants the right
 * to manage settings; a test then adjusts the stored settings, the log or the grant, and opens the
 * page. Input goes in as key, paste and click events, and results are read from the labels, from
 * the `saves` count and from `stored`. Saving and loading finish later, so the tests wait for a
 * visible result before they check the details.
 */
#include "core/storage/secure_storage.h"
#include "support/root_permission_grant.h"
#include "core/di/service_locator.h"
#include "feature/pos/presentation/pages/currency_settings_page.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "shared/widgets/unsaved_input.h"
#include "support/ink_runs.h"
#include "support/wait.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QKeyEvent>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// Builds one page per test on a fresh repository. The page is not made in `SetUp`, so each test
// can still change what the page will find when it opens.
class CurrencySettingsPageTest : public ::testing::Test {
protected:
    // All of this has to stand before `open`: the page is given nothing but a null parent, so its
    // repository is found through the locator.
    void SetUp() override
    {
        repository->stored.usdToKhrRate = 4100;
        sl().registerSingleton<CurrencyRepository>(repository);
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        settingsManager.emplace(QList<QPair<QString, QString>>{{QStringLiteral("settings"), QStringLiteral("manage")}});
    }
    // The page goes first, while the repository, the storage and the grant it may still use are in
    // place. The shared storage and the registration are global and would otherwise leak into the
    // next test.
    void TearDown() override
    {
        page.reset();
        settingsManager.reset();
        SecureStorage::setShared(nullptr);
        sl().unregister<CurrencyRepository>();
    }
    // Optional so that a test can drop the right before it opens the page.
    std::optional<testing::RootPermissionGrant> settingsManager;

    // Returns once the rate field is on screen. The assertion ends this helper alone, not the test
    // that called it.
    void open(int width = 480, int height = 800)
    {
        page = std::make_unique<CurrencySettingsPage>(nullptr);
        page->resize(width, height);
        page->show();
        ASSERT_TRUE(waitUntil([&] { return rate()->isVisible(); }));
    }
    QLineEdit *rate() const { return page->findChild<QLineEdit *>(QStringLiteral("currencyRate")); }
    QPushButton *button(const char *name) const { return page->findChild<QPushButton *>(QLatin1String(name)); }
    // The whole text arrives as one edit, as a paste does.
    void type(const QString &text)
    {
        // Selecting everything first makes the paste replace the old rate instead of adding to it.
        rate()->setFocus();
        rate()->selectAll();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(rate(), Qt::Key_V, Qt::ControlModifier);
        // Proves that the field took the text unchanged, spaces and bad characters included, so
        // that later checks judge the page's rule and not a filtered input.
        ASSERT_EQ(rate()->text(), text);
    }
    // The tests use index 1 for the rounding step and dual display, and index 2 for the audit log.
    void showTab(int index)
    {
        page->findChild<QTabBar *>(QStringLiteral("currencyTabs"))->setCurrentIndex(index);
    }
    QList<QWidget *> auditRows() const { return page->findChildren<QWidget *>(QStringLiteral("currencyAuditRow")); }
    // The label must exist, as the result of the search is used unchecked. To test for a missing
    // label, call `findChild` and compare with null.
    QString rowText(QWidget *row, const char *name) const { return row->findChild<QLabel *>(QLatin1String(name))->text(); }

    testing::PhnomPenhZone zone;
    std::shared_ptr<testing::MemoryCurrencyRepository> repository = std::make_shared<testing::MemoryCurrencyRepository>();
    std::unique_ptr<CurrencySettingsPage> page;
};

TEST_F(CurrencySettingsPageTest, TheRateFieldShowsTheStoredRateRounded)
{
    // Set before `open`, so that the page loads it: 4100.7 is shown as 4101, and the rounding
    // itself must not count as an edit.
    repository->stored.usdToKhrRate = 4100.7;
    open();
    EXPECT_EQ(rate()->text(), QStringLiteral("4101"));
    EXPECT_EQ(button("currencySaveRates")->text(), QStringLiteral("No Changes"));
    EXPECT_FALSE(button("currencySaveRates")->isEnabled());
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("currencyBase"))->currentText(), QStringLiteral("USD ($)"));
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("currencySecondary"))->currentText(), QStringLiteral("KHR (៛)"));
}

// Without the store settings pair the rate and the display show and take no input, no save
// is offered, and the audit log stays readable.
TEST_F(CurrencySettingsPageTest, WithoutTheSettingsPairTheRatesAreReadOnly)
{
    // The managing grant is dropped before the cashier's is made, so the page opens with the right
    // to create sales alone.
    settingsManager.reset();
    testing::RootPermissionGrant cashier({{QStringLiteral("sale"), QStringLiteral("create")}});
    open(1366, 768);
    EXPECT_EQ(rate()->text(), QStringLiteral("4100"));
    EXPECT_FALSE(rate()->isEnabled());
    EXPECT_FALSE(page->findChild<QCheckBox *>(QStringLiteral("currencyDualDisplay"))->isEnabled());
    for (const char *name : {"currencySaveRates", "currencySaveDisplay"})
        EXPECT_FALSE(button(name)->isVisibleTo(page.get())) << name;
    EXPECT_TRUE(button("currencyAuditRefresh")->isEnabled());
    // The keys are sent straight to the disabled field, which must ignore them.
    QTest::keyClicks(rate(), QStringLiteral("9"));
    EXPECT_EQ(rate()->text(), QStringLiteral("4100"));
    EXPECT_EQ(repository->saves, 0) << "nothing is saved";
}

TEST_F(CurrencySettingsPageTest, OnlyARateAboveZeroWithinItsBoundChangesTheSettings)
{
    open();
    auto *hint = page->findChild<QLabel *>(QStringLiteral("currencyRateHint"));
    // Each text fails in its own way: too large, zero, negative, not a number, infinite, beyond
    // the range of a double, letters, and a comma inside the digits.
    for (const char *text : {"999999999999", "0", "-5", "nan", "inf", "1e999", "abc", "4,2"}) {
        type(QString::fromLatin1(text));
        EXPECT_FALSE(button("currencySaveRates")->isEnabled()) << text;
        // The disabled button says what it waits for, never "No Changes".
        EXPECT_EQ(button("currencySaveRates")->text(), CurrencySettingsPage::invalidRateButtonText) << text;
        EXPECT_TRUE(hint->isVisible()) << text;
        EXPECT_FALSE(hint->text().isEmpty()) << text;
    }
    // Spaces around a good number are accepted, and the hint from the last bad text goes away.
    type(QStringLiteral(" 4200 "));
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(button("currencySaveRates")->text(), QStringLiteral("Save Changes"));
    // Save saves what is on screen: while the field holds no usable rate, nothing is saved.
    type(QStringLiteral("-12abc"));
    EXPECT_FALSE(button("currencySaveRates")->isEnabled());
    // The click lands on a disabled button, so the count of saves must not move.
    QTest::mouseClick(button("currencySaveRates"), Qt::LeftButton);
    EXPECT_EQ(repository->saves, 0);
    // The same field recovers from a bad text without being reopened: 4150 turns the button on
    // again and is the value stored.
    type(QStringLiteral("4150"));
    EXPECT_TRUE(button("currencySaveRates")->isEnabled());
    QTest::mouseClick(button("currencySaveRates"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->saves == 1; }));
    EXPECT_EQ(repository->stored.usdToKhrRate, 4150.0);
}

// Enter in the rate field saves it, once for a held key, and does nothing while there is
// nothing to save.
TEST_F(CurrencySettingsPageTest, EnterInTheRateFieldSavesItOnce)
{
    open(1024, 700);
    rate()->setFocus();
    QTest::keyClick(rate(), Qt::Key_Return);
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives an
    // unwanted save time to show itself.
    testing::spinFor(30);
    EXPECT_EQ(repository->saves, 0) << "No Changes";
    type(QStringLiteral("4150"));
    QTest::keyClick(rate(), Qt::Key_Return);
    // The last argument marks the event as an auto-repeat, as a held key sends it. It follows the
    // real press at once, while the first save may still be under way.
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(rate(), &held);
    ASSERT_TRUE(waitUntil([&] { return repository->saves == 1; }));
    // The wait above ends at the first save; this pause lets a second one arrive and be counted.
    testing::spinFor(30);
    EXPECT_EQ(repository->saves, 1);
    EXPECT_EQ(repository->stored.usdToKhrRate, 4150.0);
}

// A typed rate holds the page until it is saved; once saved, leaving asks nothing.
TEST_F(CurrencySettingsPageTest, ATypedRateIsGuardedUntilItIsSaved)
{
    open(1024, 700);
    // A widget gets keyboard focus only in the active window, so the window is activated before
    // the focus is awaited.
    QApplication::setActiveWindow(page.get());
    rate()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return rate()->hasFocus(); }));
    // Having the focus is not enough to hold the page; the text has to differ first.
    EXPECT_FALSE(hasUnsavedInput(page.get()));
    type(QStringLiteral("4150"));
    EXPECT_TRUE(hasUnsavedInput(page.get()));
    QTest::keyClick(rate(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return repository->saves == 1; }));
    // Waited for separately, because the repository counts the save before the page has
    // necessarily taken in its answer.
    ASSERT_TRUE(waitUntil([&] { return !hasUnsavedInput(page.get()); }));
}

TEST_F(CurrencySettingsPageTest, SavingANewRateAddsOneGreenManualAuditRow)
{
    open(1366, 768);
    type(QStringLiteral("4200"));
    QTest::mouseClick(button("currencySaveRates"), Qt::LeftButton);
    // Waits for the button and not for the save count: "No Changes" shows that the page has taken
    // 4200 as its new starting point.
    ASSERT_TRUE(waitUntil([&] { return button("currencySaveRates")->text() == QStringLiteral("No Changes"); }));
    EXPECT_FALSE(button("currencySaveRates")->isEnabled());
    EXPECT_EQ(repository->stored.usdToKhrRate, 4200.0);

    showTab(2);
    ASSERT_TRUE(waitUntil([&] { return auditRows().size() == 1; }));
    QWidget *row = auditRows().at(0);
    EXPECT_EQ(rowText(row, "currencyAuditTitle"), QStringLiteral("4100 → 4200"));
    // The property and the colour are checked apart, since a style could fail to follow the
    // property.
    EXPECT_TRUE(row->findChild<QLabel *>(QStringLiteral("currencyAuditTitle"))->property("rising").toBool());
    EXPECT_EQ(row->findChild<QLabel *>(QStringLiteral("currencyAuditTitle"))->palette().color(QPalette::WindowText),
              QColor(0x2E, 0x7D, 0x32));
    EXPECT_EQ(rowText(row, "currencyAuditKind"), QStringLiteral("Manual"));
    EXPECT_EQ(rowText(row, "currencyAuditAuthor"), QStringLiteral("By: cashier"));
    // The date is month then day without leading zeros, while the hour and minute keep two digits.
    EXPECT_EQ(rowText(row, "currencyAuditDate"), QStringLiteral("3/5"));
    EXPECT_EQ(rowText(row, "currencyAuditTime"), QStringLiteral("09:07"));
    EXPECT_EQ(rowText(row, "currencyAuditCurrency"), QStringLiteral("៛"));
}

// The riel sign after the rate stands as tall as the "1" of "1 USD = " in the same row.
TEST_F(CurrencySettingsPageTest, TheRateRowDrawsTheRielSignAsTallAsItsDigits)
{
    open(1366, 768);
    // Takes the top left pixel as the background, so that corner of the widget must hold no ink.
    const auto inkOf = [](QWidget *w) {
        const QImage picture = w->grab().toImage();
        return testing::inkRuns(picture, QColor::fromRgb(picture.pixel(0, 0)));
    };
    QLabel *before = nullptr;
    // The label is found by its text, so the trailing space counts.
    for (QLabel *label : page->findChildren<QLabel *>())
        if (label->text() == QStringLiteral("1 USD = "))
            before = label;
    auto *sign = page->findChild<QWidget *>(QStringLiteral("currencyRateSign"));
    ASSERT_TRUE(before && sign);
    const QList<QRect> digits = inkOf(before), signInk = inkOf(sign);
    ASSERT_FALSE(digits.isEmpty());
    // The sign must come out as one run of ink, as its height is compared with that of the first
    // run of the label, the "1".
    ASSERT_EQ(signInk.size(), 1);
    // The tolerance is a seventh of the digit's height but at least 2 px: a 14 px digit allows 2
    // px, a 21 px digit 3 px.
    EXPECT_NEAR(signInk.first().height(), digits.first().height(), std::max(2, digits.first().height() / 7))
        << "sign " << signInk.first().height() << " px, digit " << digits.first().height();
}

// A change made at 07:20 in the shop reads 07:20 on a machine kept on UTC.
TEST_F(CurrencySettingsPageTest, AuditTimesAndTheLastUpdateAreTheShopsClockWhateverTheMachinesZone)
{
    testing::MachineZone utc("UTC");
    // 00:20 UTC is 07:20 in Phnom Penh, seven hours ahead, on the same day.
    const QDateTime change(QDate(2026, 12, 18), QTime(0, 20), QTimeZone::utc());
    // The repository's clock dates the new audit entry, and `lastRateUpdateAt` feeds the "Last
    // updated" label; both paths must convert the zone.
    repository->now = change;
    repository->stored.lastRateUpdateAt = change;
    open(1366, 768);
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("currencyLastUpdated"))->text(),
              QStringLiteral("Last updated: 2026-12-18 07:20"));
    type(QStringLiteral("4200"));
    QTest::mouseClick(button("currencySaveRates"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->saves == 1; }));
    showTab(2);
    ASSERT_TRUE(waitUntil([&] { return auditRows().size() == 1; }));
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditDate"), QStringLiteral("12/18"));
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditTime"), QStringLiteral("07:20"));
}

TEST_F(CurrencySettingsPageTest, AStepOrDualDisplayChangeAloneIsSavedWithoutAnAuditRow)
{
    open();
    showTab(1);
    // The chip already chosen still marks a change.
    auto *step100 = button("currencyStep100");
    ASSERT_TRUE(step100->isChecked());
    // Clicking the checked chip must neither uncheck it nor be ignored: the display's save button
    // has to wake up.
    QTest::mouseClick(step100, Qt::LeftButton);
    EXPECT_TRUE(step100->isChecked());
    EXPECT_EQ(button("currencySaveDisplay")->text(), QStringLiteral("Save Changes"));
    // The steps exclude each other, so choosing 500 releases 100.
    QTest::mouseClick(button("currencyStep500"), Qt::LeftButton);
    EXPECT_TRUE(button("currencyStep500")->isChecked());
    EXPECT_FALSE(step100->isChecked());
    // Flips the dual display from on to off; the one save below carries this and the new step
    // together.
    page->findChild<QCheckBox *>(QStringLiteral("currencyDualDisplay"))->click();
    QTest::mouseClick(button("currencySaveDisplay"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return repository->saves == 1; }));
    EXPECT_EQ(repository->stored.khrRoundingStep, 500);
    EXPECT_FALSE(repository->stored.showDualCurrency);
    // The rate stayed the same, so the save leaves no entry in the log.
    EXPECT_TRUE(repository->log.isEmpty());

    showTab(2);
    auto *empty = page->findChild<QLabel *>(QStringLiteral("currencyAuditEmpty"));
    ASSERT_TRUE(waitUntil([&] { return empty->isVisible(); }));
    EXPECT_EQ(empty->text(), QStringLiteral("No rate changes recorded yet."));
}

TEST_F(CurrencySettingsPageTest, AuditRowsShowTheirDirectionKindAndNotesNewestFirst)
{
    CurrencyAuditLogEntry same;
    same.oldRate = 4100;
    same.newRate = 4100;
    same.isManual = false;
    same.changedBy = QStringLiteral("system");
    same.changedAt = QDateTime(QDate(2028, 12, 25), QTime(18, 30));
    same.notes = QStringLiteral("Daily rate check");
    // A copy of the first entry, with the same author, time and automatic kind; just the new rate
    // and the missing notes differ.
    CurrencyAuditLogEntry down = same;
    down.newRate = 4050.4;
    down.notes.reset();
    // Both entries carry the same time, so the rows are expected in the order of this list.
    repository->log = {same, down};
    open();
    showTab(2);
    ASSERT_TRUE(waitUntil([&] { return auditRows().size() == 2; }));
    const QColor red(0xC6, 0x28, 0x28);
    // An unchanged rate is not a rise, so it is drawn in red like a fall.
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditTitle"), QStringLiteral("4100 → 4100"));
    EXPECT_EQ(auditRows().at(0)->findChild<QLabel *>(QStringLiteral("currencyAuditTitle"))->palette().color(QPalette::WindowText), red);
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditKind"), QStringLiteral("Auto"));
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditNotes"), QStringLiteral("Daily rate check"));
    EXPECT_EQ(rowText(auditRows().at(0), "currencyAuditDate"), QStringLiteral("12/25"));
    // The title rounds to whole riel: 4050.4 reads 4050.
    EXPECT_EQ(rowText(auditRows().at(1), "currencyAuditTitle"), QStringLiteral("4100 → 4050"));
    // An entry without notes gets no label at all, not an empty one.
    EXPECT_EQ(auditRows().at(1)->findChild<QLabel *>(QStringLiteral("currencyAuditNotes")), nullptr);

    // Refresh reads the log again.
    repository->log.clear();
    // The log is emptied behind the page's back, so the rows can go away only if the button reads
    // it again.
    QTest::mouseClick(button("currencyAuditRefresh"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return auditRows().isEmpty(); }));
}

} // namespace
} // namespace zv
