/*
 * Checks the rules behind the profile detail page as plain functions, then the page itself against
 * a real profile store and a local sink that stands in for the printer. store() writes a profile
 * that points at the sink, open() loads the profiles and shows the page, and the widgets are then
 * driven by object name. One repository wrapper serves both the profile holder and the print
 * service, so a save made on the page can be followed into the store, the receipt printer's
 * configuration, its preference and the bytes that arrive. The tests about leaving push the page
 * onto the navigator themselves instead of calling open().
 */
#include "core/errors/error_message.h"
#include "core/routing/navigator.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/profile_detail_page.h"
#include "feature/printing/presentation/pages/receipt_template_page.h"
#include "feature/printing/presentation/widgets/profile_detail_rules.h"
#include "feature/printing/printer_profile_test_support.h"
#include "feature/printing/printer_test_support.h"
#include "support/printer_sink.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace zv {
namespace {

using testing::await;
using testing::PrinterSink;
using testing::toastTexts;
using testing::waitUntil;

// Read as raw text by the tests: a saved receipt profile has to show up under this key, and a
// saved label profile must not create it.
const QString kReceiptKey = QStringLiteral("printer_config_v1_receipt");

// The real store, whose saves can be made to fail.
class SwitchableRepository final : public PrinterProfileRepository {
public:
    // Works on the fixture's own store, so records put straight into the box are visible through
    // it and successful saves can be read back from there.
    explicit SwitchableRepository(std::shared_ptr<PrinterProfileRepository> inner) : m_inner(std::move(inner)) {}
    // Looked at on each save, so a test can store and load normally first and turn failure on
    // afterwards.
    bool failSaves = false;

    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override
    {
        QList<PrinterProfileEntity> all = co_await m_inner->getAllProfiles();
        co_return all;
    }
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        std::optional<PrinterProfileEntity> found = co_await m_inner->getDefaultProfile(role);
        co_return found;
    }
    // Being a coroutine, it keeps the exception in its task, and the caller meets it on awaiting.
    // The check comes before the inner call, so a failed save leaves the stored record as it was.
    // The profile is taken by value, so it lives in the coroutine while the inner save runs.
    QCoro::Task<void> saveProfile(PrinterProfileEntity profile) override
    {
        if (failSaves)
            throw std::runtime_error("disk full");
        co_await m_inner->saveProfile(std::move(profile));
    }
    QCoro::Task<void> deleteProfile(QString id) override { co_await m_inner->deleteProfile(std::move(id)); }
    QCoro::Task<void> setDefaultProfile(QString id) override { co_await m_inner->setDefaultProfile(std::move(id)); }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig config,
                                                                                 QString name) override
    {
        std::optional<PrinterProfileEntity> made =
            co_await m_inner->ensureDefaultProfileExists(std::move(config), std::move(name));
        co_return made;
    }

private:
    std::shared_ptr<PrinterProfileRepository> m_inner;
};

// Qt's message handler is a plain function pointer and carries no context, so the list to fill is
// reached through this global. Null means that lines are dropped.
QStringList *profileDetailLines = nullptr;

// While installed, this takes the place of the previous handler and passes nothing on to it, so it
// should be in force for as short a time as possible.
void profileDetailCaptureLine(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (profileDetailLines)
        profileDetailLines->append(message);
}

TEST(ProfileDetailRules, SliderPositionsRetryTextsAndLanguagesPerRole)
{
    // The result is in the same unit as the value, kept inside the range and on a step. 2250 lies
    // halfway between 2000 and 2500 and goes up to 2500; 20000 ends at the maximum of 10000, and
    // 100 at the minimum of 500.
    const struct {
        int value, minimum, maximum, step, position;
    } sliders[] = {
        {3, 0, 10, 1, 3},          {15, 0, 10, 1, 10},          {-2, 0, 10, 1, 0},         {2000, 500, 10000, 500, 2000},
        {2250, 500, 10000, 500, 2500}, {20000, 500, 10000, 500, 10000}, {100, 500, 10000, 500, 500},
    };
    for (const auto &c : sliders)
        EXPECT_EQ(sliderStepFor(c.value, c.minimum, c.maximum, c.step), c.position) << c.value;
    // Milliseconds become seconds with one decimal, which is kept even for whole seconds.
    EXPECT_EQ(retryDelayText(2000), QStringLiteral("2.0s"));
    EXPECT_EQ(retryDelayText(500), QStringLiteral("0.5s"));
    EXPECT_EQ(retryDelayText(10000), QStringLiteral("10.0s"));

    // A receipt configuration ends up as escPos whatever it held. A label configuration is
    // compared as a whole, so no other field of it may change either.
    for (PrinterLanguage language : {PrinterLanguage::escPos, PrinterLanguage::zpl, PrinterLanguage::epl, PrinterLanguage::tsc}) {
        PrinterConfig receipt = PrinterConfig::forRole(PrinterProfile::receipt);
        receipt.printerLanguage = language;
        EXPECT_EQ(normalizedForRole(receipt).printerLanguage, PrinterLanguage::escPos);
        PrinterConfig label = PrinterConfig::forRole(PrinterProfile::label);
        label.printerLanguage = language;
        EXPECT_EQ(normalizedForRole(label), label);
    }
}

TEST(ProfileDetailRules, TheProfileResolvesByIdThenSelectionThenFirst)
{
    PrinterProfileEntity a, b, c;
    a.id = QStringLiteral("a");
    b.id = QStringLiteral("b");
    c.id = QStringLiteral("c");
    PrinterProfileState state;
    // With no profiles and no selection there is nothing to fall back to, and the result is empty.
    EXPECT_FALSE(resolveProfile(state, QStringLiteral("a")));
    state.selectedProfile = c;
    // "a" is asked for but the list is empty, so the selection answers.
    EXPECT_EQ(resolveProfile(state, QStringLiteral("a"))->id, QStringLiteral("c"));
    state.profiles = {a, b};
    EXPECT_EQ(resolveProfile(state, QStringLiteral("b"))->id, QStringLiteral("b"));
    // "c" is selected but not in the list, and it still comes before the first listed profile.
    EXPECT_EQ(resolveProfile(state, QStringLiteral("x"))->id, QStringLiteral("c"));
    state.selectedProfile.reset();
    // With the selection gone as well, an unknown id gives the first profile in the list.
    EXPECT_EQ(resolveProfile(state, QStringLiteral("x"))->id, QStringLiteral("a"));
}

// Joins the page to a working print path: the page uses the printer holder, which uses the service
// and its manager, which connects to the sink. Members are destroyed in reverse order, so the sink
// and the repository outlast the objects that use them.
class ProfileDetailPageTest : public testing::PrinterProfileStoreFixture {
protected:
    void SetUp() override
    {
        PrinterProfileStoreFixture::SetUp();
        testing::useLoopbackPrinterAddress();
        markOnboardingSeen();
        // The same wrapper goes to the print service and to the profile holder, so both see one
        // set of profiles and failSaves affects either one.
        switchable = std::make_shared<SwitchableRepository>(repository);
        // store() puts the sink's port into each profile, so the sink has to be listening by then.
        // A fatal failure here keeps the test body from running.
        ASSERT_TRUE(sink.start());
        PrinterManager::Options options = testing::quickOptions(pauses);
        options.plugin = plugin;
        service = std::make_shared<ThermalPrinterService>(switchable, PrinterProfile::receipt,
                                                          std::make_shared<PrinterManager>(options));
        printer = std::make_shared<PrinterCubit>(service);
        profiles = std::make_shared<PrinterProfileCubit>(switchable, onboardingQuestion());
        // No route name gives a page here. Tests that need pages in the stack push ready-made
        // widgets.
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return nullptr; },
                                                QStringLiteral("/"));
        QObject::connect(printer.get(), &PrinterCubit::stateChanged, [this] {
            if (printer->state().status == PrinterJobStatus::error)
                errors.append(printer->state().errorMessage.value_or(QString()));
        });
    }
    void TearDown() override
    {
        // The page holds a plain pointer to the navigator, so it has to go first.
        page.reset();
        navigator.reset();
        PrinterProfileStoreFixture::TearDown();
    }

    // A stored profile reached through the sink, failing fast.
    PrinterProfileEntity store(const QString &id, PrinterProfile role, const std::function<void(PrinterConfig &)> &edit = {})
    {
        PrinterProfileEntity p = put(id, role, true, 1700000000000 + id.size());
        p.config.port = sink.port();
        p.config.maxRetries = 1;
        p.config.retryDelayMs = 500;
        // Runs after the values above, so a test can override any of them, such as the port or the
        // retry count. An empty function is skipped.
        if (edit)
            edit(p.config);
        // put() has stored the profile before these changes, and this write replaces that record.
        // The returned copy lets a test change more and store it again under the same id.
        box->put(id, HivePrinterProfile::fromEntity(p));
        return p;
    }
    // Loading is awaited before the page is built, so the page finds its profile at once. Passing
    // false leaves the holder without profiles. The page is shown as a window of its own and is
    // not in the navigator's stack.
    void open(const QString &id, bool load = true)
    {
        if (load)
            await(profiles->loadProfiles());
        page = std::make_unique<ProfileDetailPage>(id, profiles, printer, navigator.get());
        page->resize(600, 800);
        page->show();
    }
    // 0 is the configuration tab, 1 the connection tab and 2 the template tab.
    void showTab(int index) { find<QTabBar>("profileTabs")->setCurrentIndex(index); }
    // A missing or differently typed child is reported by its name, and the null pointer is still
    // returned to the caller.
    template <class T> T *find(const char *name) const
    {
        T *found = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char *name) { QTest::mouseClick(find<QPushButton>(name), Qt::LeftButton); }
    // Succeeds on any toast still standing, including one from an earlier step. When the same text
    // is expected twice, clearToasts() has to come between.
    bool toastShown(const QString &text) const
    {
        return waitUntil([&] { return toastTexts(page.get()).contains(text); });
    }
    // Reads the record in the store, not the holder's state, so it shows what was really written.
    PrinterProfileEntity stored(const QString &id) const { return record(id).toEntity(); }
    // Fills in the fields and presses Connect, which hands the values to the page. Nothing is
    // stored until the connection is saved.
    void connectPicker(const QString &ip, const QString &port)
    {
        find<QLineEdit>("pickerIp")->setText(ip);
        find<QLineEdit>("pickerPort")->setText(port);
        click("pickerConnect");
    }
    bool idle() const { return printer->state().status == PrinterJobStatus::idle; }
    // Toasts stand for seconds; a check for the next one starts from none.
    void clearToasts() const
    {
        AppMessageOverlay *overlay = AppMessageOverlay::of(AppMessage::anchorFor(page.get()));
        for (QWidget *toast : overlay->toasts())
            overlay->remove(toast);
    }

    PrinterSink sink;
    std::shared_ptr<SwitchableRepository> switchable;
    std::shared_ptr<FakePrinterPlugin> plugin = std::make_shared<FakePrinterPlugin>();
    testing::RecordedPauses pauses;
    std::shared_ptr<ThermalPrinterService> service;
    std::shared_ptr<PrinterCubit> printer;
    std::shared_ptr<PrinterProfileCubit> profiles;
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    // Stays empty in the tests that push their own page, so the helpers that look into it cannot
    // be used there.
    std::unique_ptr<ProfileDetailPage> page;
    // The reason of every error state of the printer holder, as its listener shows it.
    QStringList errors;
};

TEST_F(ProfileDetailPageTest, AReceiptProfileStoredWithZplOpensAsEscPosAndSavesEscPos)
{
    // Written straight to the store, which lets a receipt profile hold a language that the page
    // itself does not offer for that role.
    store(QStringLiteral("r1"), PrinterProfile::receipt, [](PrinterConfig &c) { c.printerLanguage = PrinterLanguage::zpl; });
    open(QStringLiteral("r1"));
    auto *language = find<QComboBox>("profileLanguage");
    EXPECT_EQ(language->count(), 1);
    EXPECT_EQ(language->currentText(), QStringLiteral("escPos"));
    // Showing escPos in place of the stored zpl does not count as an edit, so there is nothing to
    // save yet.
    EXPECT_FALSE(find<QPushButton>("profileSave")->isEnabled());
    EXPECT_FALSE(find<QWidget>("profileReceiptOutput")->isHidden());
    EXPECT_EQ(find<QLabel>("profileDelayLine")->text(), QStringLiteral("Retry Delay: 0.5s"));

    // Index 1 is the PDF output, as the saved mode below confirms.
    find<QComboBox>("profileOutputMode")->setCurrentIndex(1);
    EXPECT_TRUE(find<QLabel>("profileOutputNote")->text().startsWith(QStringLiteral("Receipts render to a PDF")));
    ASSERT_TRUE(find<QPushButton>("profileSave")->isEnabled());
    click("profileSave");
    ASSERT_TRUE(toastShown(QStringLiteral("Settings saved.")));
    const PrinterConfig saved = stored(QStringLiteral("r1")).config;
    // The language was never touched on the page, yet saving another field also writes the
    // corrected language.
    EXPECT_EQ(saved.printerLanguage, PrinterLanguage::escPos);
    EXPECT_EQ(saved.receiptOutputMode, ReceiptOutputMode::pdf);
    EXPECT_EQ(stored(QStringLiteral("r1")).name, QStringLiteral("Profile r1"));
    // After the save the page compares against the new stored values, so the button is off again.
    EXPECT_FALSE(find<QPushButton>("profileSave")->isEnabled());
    // The receipt printer now uses it and keeps it in its preference.
    EXPECT_EQ(printer->state().config.receiptOutputMode, ReceiptOutputMode::pdf);
    EXPECT_TRUE(Preferences::shared().string(kReceiptKey).contains(QStringLiteral("\"pdf\"")));
}

TEST_F(ProfileDetailPageTest, ALabelProfileKeepsItsLanguageAndABlankNameAndLeavesTheReceiptPrinterAlone)
{
    store(QStringLiteral("l1"), PrinterProfile::label, [](PrinterConfig &c) { c.printerLanguage = PrinterLanguage::epl; });
    open(QStringLiteral("l1"));
    auto *language = find<QComboBox>("profileLanguage");
    EXPECT_EQ(language->count(), 4);
    EXPECT_EQ(language->currentText(), QStringLiteral("epl"));
    EXPECT_TRUE(find<QWidget>("profileReceiptOutput")->isHidden());
    // Taken before the save, so the comparison at the end shows that a label profile does not
    // alter the receipt printer's configuration.
    const PrinterConfig receiptBefore = printer->state().config;

    // A name of blanks only is not an error here: the save goes through and the profile keeps the
    // name it had.
    find<QLineEdit>("profileName")->setText(QStringLiteral("   "));
    // Index 0 stands for 203 dpi, and in the language list index 1 stands for zpl; the stored
    // values below show both.
    find<QComboBox>("profileLabelDpi")->setCurrentIndex(0);
    language->setCurrentIndex(1);
    click("profileSave");
    ASSERT_TRUE(toastShown(QStringLiteral("Settings saved.")));
    const PrinterProfileEntity saved = stored(QStringLiteral("l1"));
    EXPECT_EQ(saved.name, QStringLiteral("Profile l1"));
    EXPECT_EQ(saved.config.labelDpi, 203);
    EXPECT_EQ(saved.config.printerLanguage, PrinterLanguage::zpl);
    EXPECT_EQ(printer->state().config, receiptBefore);
    EXPECT_FALSE(Preferences::shared().contains(kReceiptKey));
}

TEST_F(ProfileDetailPageTest, SlidersShowStoredValuesOutsideTheirRangeAtTheEndAndKeepThemUntilMoved)
{
    // Both values lie above what the sliders can show, 10 retries and 10000 ms.
    store(QStringLiteral("r1"), PrinterProfile::receipt, [](PrinterConfig &c) {
        c.maxRetries = 15;
        c.retryDelayMs = 20000;
    });
    open(QStringLiteral("r1"));
    auto *retries = find<QSlider>("profileRetries");
    auto *delay = find<QSlider>("profileRetryDelay");
    EXPECT_EQ(retries->value(), 10);
    // Compared with the slider's own maximum, because this slider counts steps and not
    // milliseconds.
    EXPECT_EQ(delay->value(), delay->maximum());
    // The texts give the stored values, so a reader sees 15 although the slider stands at 10.
    EXPECT_EQ(find<QLabel>("profileRetriesLine")->text(), QStringLiteral("Max Retries: 15"));
    EXPECT_EQ(find<QLabel>("profileDelayLine")->text(), QStringLiteral("Retry Delay: 20.0s"));

    // An edit elsewhere makes the page saveable. The save must then carry 15 and 20000 through
    // unchanged, rather than the positions where the sliders stand.
    find<QCheckBox>("profileAutoPrint")->setChecked(false);
    click("profileSave");
    ASSERT_TRUE(toastShown(QStringLiteral("Settings saved.")));
    EXPECT_EQ(stored(QStringLiteral("r1")).config.maxRetries, 15);
    EXPECT_EQ(stored(QStringLiteral("r1")).config.retryDelayMs, 20000);
    EXPECT_FALSE(stored(QStringLiteral("r1")).config.autoPrintOnPayment);

    retries->setValue(4);
    // Position 4 is four steps of 500 ms, hence 2000 ms and the text "2.0s".
    delay->setValue(4);
    EXPECT_EQ(find<QLabel>("profileRetriesLine")->text(), QStringLiteral("Max Retries: 4"));
    EXPECT_EQ(find<QLabel>("profileDelayLine")->text(), QStringLiteral("Retry Delay: 2.0s"));
    click("profileSave");
    // The toast of the first save may still be standing, so the second save is awaited in the
    // store itself.
    ASSERT_TRUE(waitUntil([&] { return stored(QStringLiteral("r1")).config.retryDelayMs == 2000; }));
    EXPECT_EQ(stored(QStringLiteral("r1")).config.maxRetries, 4);
}

TEST_F(ProfileDetailPageTest, AFailedSaveShowsTheReasonAndKeepsTheEditsInBothTabs)
{
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("r1"));
    // Switched on only now, after the profile has been stored and loaded.
    switchable->failSaves = true;
    // The holder's own text for the failure.
    const QString reason = errorMessage(std::runtime_error("disk full"));
    find<QLineEdit>("profileName")->setText(QStringLiteral("Front Counter"));
    click("profileSave");
    ASSERT_TRUE(toastShown(reason));
    // The button stays enabled and the field keeps its text, so the user can try again without
    // typing anything anew.
    EXPECT_TRUE(find<QPushButton>("profileSave")->isEnabled());
    EXPECT_EQ(find<QLineEdit>("profileName")->text(), QStringLiteral("Front Counter"));

    showTab(1);
    connectPicker(QStringLiteral("127.0.0.1"), QStringLiteral("9200"));
    // The first failure showed the same reason. Without this, its toast would satisfy the check
    // that follows.
    clearToasts();
    click("profileSaveConnection");
    ASSERT_TRUE(toastShown(reason));
    EXPECT_TRUE(find<QPushButton>("profileSaveConnection")->isEnabled());
    // 9200 was handed over on the page but never stored; the record still has the port that
    // store() gave it.
    EXPECT_EQ(stored(QStringLiteral("r1")).config.port, sink.port());
    EXPECT_FALSE(toastTexts(page.get()).contains(QStringLiteral("Connection settings saved.")));
}

TEST_F(ProfileDetailPageTest, SavingTheConnectionPrintsATestPageOnThePrinterAtOnce)
{
    // The stored port refuses connections, so a page that arrives at the sink can only have used
    // the port typed below.
    store(QStringLiteral("r1"), PrinterProfile::receipt, [](PrinterConfig &c) { c.port = PrinterSink::refusingPort(); });
    open(QStringLiteral("r1"));
    showTab(1);
    // What is typed is saved: no "Connect" press first.
    ASSERT_TRUE(find<QPushButton>("profileSaveConnection")->isEnabled());
    // The blanks around the address are dropped on saving, as the stored value below shows.
    find<QLineEdit>("pickerIp")->setText(QStringLiteral(" 127.0.0.1 "));
    find<QLineEdit>("pickerPort")->setText(QString::number(sink.port()));
    click("profileSaveConnection");
    ASSERT_TRUE(toastShown(QStringLiteral("Connection settings saved.")));
    ASSERT_TRUE(toastShown(QStringLiteral("Printer operation successful.")));
    // Saving starts the test print, which goes on after the first toast. The job has to be
    // finished before the printer's state is checked.
    ASSERT_TRUE(waitUntil([&] { return idle(); }));

    const PrinterConfig saved = stored(QStringLiteral("r1")).config;
    EXPECT_EQ(saved.port, sink.port());
    EXPECT_EQ(saved.ipAddress, QStringLiteral("127.0.0.1"));
    // The page and the receipt printer go by the profile's name, not its configuration's.
    EscPosDriver driver;
    // The saved configuration has a name of its own, so the profile's name is put in before the
    // expected bytes are built.
    const QByteArray expected = await(driver.buildTestPageBytes(saved.copyWith({.name = QStringLiteral("Profile r1")})));
    ASSERT_TRUE(expected.contains("Printer: Profile r1\n"));
    EXPECT_EQ(printer->state().config.name, QStringLiteral("Profile r1"));
    // The bytes arrive over a socket and may still be on their way when the job ends. The second
    // comparison shows both values if they differ.
    EXPECT_TRUE(waitUntil([&] { return sink.allBytes() == expected; }));
    EXPECT_EQ(sink.allBytes(), expected);
    EXPECT_TRUE(printer->state().isConnected);
    EXPECT_TRUE(find<QLabel>("profileStatusDot")->property("connected").toBool());
    // The preference was refreshed by the connection save too, and not only by a save from the
    // first tab.
    EXPECT_TRUE(Preferences::shared().string(kReceiptKey).contains(QString::number(sink.port())));
}

TEST_F(ProfileDetailPageTest, UnreachablePrintersAreNamedWithThePortAsTypedAndTheButtonsWaitForTheTest)
{
    const quint16 refused = PrinterSink::refusingPort();
    store(QStringLiteral("r1"), PrinterProfile::receipt, [&](PrinterConfig &c) { c.port = refused; });
    open(QStringLiteral("r1"));
    showTab(1);
    connectPicker(QStringLiteral("127.0.0.1"), QString::number(refused));
    click("profileTestConnection");
    // Checked straight after the click, before events are processed again, so the buttons must go
    // off in the click itself.
    EXPECT_FALSE(find<QPushButton>("profileTestConnection")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("profilePrintTest")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("profileSaveConnection")->isEnabled());
    ASSERT_TRUE(toastShown(QStringLiteral("Cannot reach printer at 127.0.0.1:") + QString::number(refused)));
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    // The buttons come back after a failure as well, once the job is idle again.
    EXPECT_TRUE(find<QPushButton>("profileTestConnection")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("profileSaveConnection")->isEnabled());
    EXPECT_FALSE(find<QLabel>("profileStatusDot")->property("connected").toBool());

    // The attempt went to the refused port only; the fixture's sink was never contacted.
    EXPECT_EQ(sink.connectionCount(), 0);
}

TEST_F(ProfileDetailPageTest, TheTestButtonsReachTheConnectionTypedOnThePageAndNameTheProfile)
{
    // A second sink for the typed port, while the stored profile still points at the fixture's
    // sink. Which of them gets the bytes tells which connection was used.
    PrinterSink typed;
    ASSERT_TRUE(typed.start());
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("r1"));
    showTab(1);
    // Typed, never handed over with "Connect".
    find<QLineEdit>("pickerPort")->setText(QString::number(typed.port()));
    // What the page should print with: the stored configuration, with the profile's name and the
    // port now in the field.
    const PrinterConfig expected =
        stored(QStringLiteral("r1")).config.copyWith({.name = QStringLiteral("Profile r1"), .port = typed.port()});
    EscPosDriver driver;
    // In this test the name page stands for the expected bytes and hides the fixture's member of
    // that name. The helpers still use the member.
    const QByteArray page = await(driver.buildTestPageBytes(expected));
    ASSERT_TRUE(page.contains("Printer: Profile r1\n"));

    QByteArray pages;
    // Both buttons print the same page. The sink keeps everything it receives, so the expected
    // bytes grow: one page after the first button, two after the second.
    for (const char *button : {"profileTestConnection", "profilePrintTest"}) {
        clearToasts();
        click(button);
        pages += page;
        ASSERT_TRUE(waitUntil([&] { return typed.allBytes() == pages; })) << button;
        ASSERT_TRUE(toastShown(QStringLiteral("Printer operation successful."))) << button;
        ASSERT_TRUE(waitUntil([&] { return idle(); }));
    }
    EXPECT_EQ(sink.connectionCount(), 0);
}

TEST_F(ProfileDetailPageTest, GoingBackKeepsATypedPortAndStaysWhileTheTypedPortCannotBeSaved)
{
    const auto refusing = PrinterSink::refusingPort();
    store(QStringLiteral("r1"), PrinterProfile::receipt, [&](PrinterConfig &c) { c.port = refusing; });
    // open() is not used here, so the profiles have to be loaded by hand before the page is built.
    await(profiles->loadProfiles());
    (void)navigator->pushPage(new QWidget, RouteSettings{QStringLiteral("/"), {}});
    auto *detail = new ProfileDetailPage(QStringLiteral("r1"), profiles, printer, navigator.get());
    (void)navigator->pushPage(detail, RouteSettings{QStringLiteral("/profile"), {}});
    // The window is shown and its events processed so that the page is laid out before its fields
    // are used.
    host.resize(600, 800);
    host.show();
    QCoreApplication::processEvents();
    detail->findChild<QTabBar *>(QStringLiteral("profileTabs"))->setCurrentIndex(1);
    auto *port = detail->findChild<QLineEdit *>(QStringLiteral("pickerPort"));
    ASSERT_NE(port, nullptr);

    // Untouched, it goes and saves nothing.
    EXPECT_TRUE(navigator->backAllowed(detail));
    // A port that cannot be saved keeps the page, the reason under the field.
    port->setText(QStringLiteral("70000"));
    EXPECT_FALSE(navigator->backAllowed(detail));
    // isVisibleTo() asks whether the label would show along with the page, whatever the state of
    // the window around it.
    EXPECT_TRUE(detail->findChild<QWidget *>(QStringLiteral("pickerPortError"))->isVisibleTo(detail));
    EXPECT_EQ(stored(QStringLiteral("r1")).config.port, refusing);
    // A port that can is kept: saved as the page goes.
    port->setText(QString::number(sink.port()));
    // Asking is what starts the save, and the answer comes before the save has finished. The store
    // is therefore polled.
    EXPECT_TRUE(navigator->backAllowed(detail));
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("r1")).config.port == sink.port(); }));
    // backAllowed() only asks and leaves the page in the stack, so the page is taken out here.
    navigator->removePage(detail);
}

// Leaving by the rail (one move past several pages) keeps a typed port as Back does, and a
// save that fails once the page has gone is told in the window, naming the profile.
TEST_F(ProfileDetailPageTest, TheRailKeepsATypedPortAndAKeepThatFailsIsShown)
{
    const auto refusing = PrinterSink::refusingPort();
    store(QStringLiteral("r1"), PrinterProfile::receipt, [&](PrinterConfig &c) { c.port = refusing; });
    await(profiles->loadProfiles());
    (void)navigator->pushPage(new QWidget, RouteSettings{QStringLiteral("/"), {}});
    host.resize(600, 800);
    host.show();
    // Builds the stack the rail leaves: the root, the detail page on its connection tab, and
    // another page over it. The detail page is thus not the current one when it is asked to go.
    const auto openDetail = [&] {
        auto *detail = new ProfileDetailPage(QStringLiteral("r1"), profiles, printer, navigator.get());
        (void)navigator->pushPage(detail, RouteSettings{QStringLiteral("/profile"), {}});
        QCoreApplication::processEvents();
        detail->findChild<QTabBar *>(QStringLiteral("profileTabs"))->setCurrentIndex(1);
        // The rail leaves a page opened on top of it as well.
        (void)navigator->pushPage(new QWidget, RouteSettings{QStringLiteral("/profile/more"), {}});
        return detail;
    };
    // Pops until the root is on top, so several pages go in one move.
    const auto rail = [&] { navigator->popUntil([](const RouteSettings &r) { return r.name == u"/"; }); };

    ProfileDetailPage *detail = openDetail();
    auto *port = detail->findChild<QLineEdit *>(QStringLiteral("pickerPort"));
    ASSERT_NE(port, nullptr);
    port->setText(QStringLiteral("70000"));
    rail();
    // 70000 is no valid port, so the move stops at the detail page, with its message showing, even
    // though the page above it was to go as well.
    EXPECT_TRUE(navigator->contains(detail));
    EXPECT_TRUE(detail->findChild<QWidget *>(QStringLiteral("pickerPortError"))->isVisibleTo(detail));
    port->setText(QString::number(sink.port()));
    rail();
    EXPECT_FALSE(navigator->contains(detail));
    // The page has already left the stack, and its save still completes.
    EXPECT_TRUE(waitUntil([&] { return stored(QStringLiteral("r1")).config.port == sink.port(); }));

    // Started before the second round and listening on the window, because the toast comes once
    // the page is gone.
    testing::ToastRecorder toasts(&host);
    detail = openDetail();
    switchable->failSaves = true;
    // The field is looked up again: the earlier pointer belongs to the page that has left.
    detail->findChild<QLineEdit *>(QStringLiteral("pickerPort"))->setText(QStringLiteral("9177"));
    rail();
    EXPECT_FALSE(navigator->contains(detail));
    EXPECT_TRUE(waitUntil([&] {
        return toasts.texts().join(u'|').contains(QStringLiteral(": the connection was not saved. "));
    })) << toasts.texts().join(u'|').toStdString();
    // The failed save leaves the port of the first round in the store, not 9177.
    EXPECT_EQ(stored(QStringLiteral("r1")).config.port, sink.port());
}

TEST_F(ProfileDetailPageTest, APortOutsideTheRangeIsRefusedUnderItsFieldAndNothingIsSent)
{
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("r1"));
    showTab(1);
    auto *message = find<QLabel>("pickerPortError");
    EXPECT_TRUE(message->isHidden());
    QList<PrinterState> states;
    // Records every state the printer holder announces from here on. The list has to stay empty,
    // so a refused port must be caught before any job is started.
    QObject::connect(printer.get(), &PrinterCubit::stateChanged, [&] { states.append(printer->state()); });

    // 0 and 65536 lie just outside the accepted range of 1 to 65535; the others are further out.
    for (const char *port : {"99999", "0", "-5", "65536"}) {
        find<QLineEdit>("pickerPort")->setText(QString::fromLatin1(port));
        for (const char *button : {"profileTestConnection", "profilePrintTest", "pickerConnect"}) {
            // Hidden by hand so that each button has to bring the message up itself and cannot
            // pass on the one left by the button before.
            message->hide();
            click(button);
            EXPECT_TRUE(message->isVisible()) << port << button;
            EXPECT_EQ(message->text(), QStringLiteral("Enter a port from 1 to 65535")) << port << button;
        }
    }
    EXPECT_TRUE(states.isEmpty());
    // Save refuses the same port under its field and stores nothing.
    const quint16 before = stored(QStringLiteral("r1")).config.port;
    message->hide();
    click("profileSaveConnection");
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(stored(QStringLiteral("r1")).config.port, before);
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        page->resize(size);
        QCoreApplication::processEvents();
        testing::saveScreenshot(page.get(), QStringLiteral("profile_detail_port_refused_%1x%2").arg(size.width()).arg(size.height()));
    }
    EXPECT_TRUE(toastTexts(page.get()).isEmpty());
    // No connection is expected, so there is nothing to wait for. The pause gives a stray one time
    // to arrive before the count is read.
    testing::spinFor(100);
    EXPECT_EQ(sink.connectionCount(), 0);

    // A valid port clears the message as it is entered, without a button being pressed.
    find<QLineEdit>("pickerPort")->setText(QString::number(sink.port()));
    EXPECT_TRUE(message->isHidden());
}

TEST_F(ProfileDetailPageTest, SavingTheConnectionLogsTheProfileItSaved)
{
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("r1"));
    showTab(1);
    QStringList lines;
    // Set before the handler is installed, so no line is lost between the two steps.
    profileDetailLines = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(profileDetailCaptureLine);
    connectPicker(QStringLiteral("127.0.0.1"), QString::number(sink.port()));
    click("profileSaveConnection");
    // Kept in a variable rather than asserted here: a fatal assertion would leave the test with
    // the handler still installed and the global pointing at a list that no longer exists.
    const bool saved = toastShown(QStringLiteral("Connection settings saved."));
    qInstallMessageHandler(previous);
    profileDetailLines = nullptr;
    ASSERT_TRUE(saved);
    // The save also starts a test print. It is awaited so that the test does not end in the middle
    // of the job.
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    const QString line = QStringLiteral("[PrinterProfileCubit] Saved profile \"Profile r1\" (r1): network 127.0.0.1:")
                         + QString::number(sink.port());
    EXPECT_TRUE(lines.contains(line)) << lines.join(u'|').toStdString();
}

TEST_F(ProfileDetailPageTest, ThePrinterListenerToastsOnceAndResetsTheStatus)
{
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("r1"));
    // An error with a message shows that message; one without falls back to a general text.
    const struct {
        PrinterJobStatus status;
        std::optional<QString> error;
        QString toast;
    } cases[] = {
        {PrinterJobStatus::success, std::nullopt, QStringLiteral("Printer operation successful.")},
        {PrinterJobStatus::error, QStringLiteral("Paper out"), QStringLiteral("Paper out")},
        {PrinterJobStatus::error, std::nullopt, QStringLiteral("Printer operation failed.")},
    };
    for (const auto &c : cases) {
        // The state is set directly on the holder, with no print job behind it. The checks follow
        // without waiting, so the page has to toast and return the status to idle while the change
        // is being announced.
        printer->emit(printer->state().copyWith({.status = c.status, .errorMessage = c.error}));
        EXPECT_TRUE(toastTexts(page.get()).contains(c.toast)) << c.toast.toStdString();
        EXPECT_EQ(printer->state().status, PrinterJobStatus::idle);
        EXPECT_FALSE(printer->state().errorMessage);
    }
    const qsizetype shown = toastTexts(page.get()).size();
    printer->emit(printer->state().copyWith({.status = PrinterJobStatus::printing}));
    printer->emit(printer->state().copyWith({.status = PrinterJobStatus::printing, .isConnected = true}));
    // Not an equality, because an older toast may run out in the meantime. Only an additional one
    // would be wrong.
    EXPECT_LE(toastTexts(page.get()).size(), shown);
    // The dot follows the connection flag even while a job is printing.
    EXPECT_TRUE(find<QLabel>("profileStatusDot")->property("connected").toBool());
}

TEST_F(ProfileDetailPageTest, TheTemplateTabListsTheElementsInOrderWithTheirLabels)
{
    PrinterProfileEntity p = store(QStringLiteral("r1"), PrinterProfile::receipt);
    QList<ReceiptTemplateElement> &elements = p.receiptTemplate.elements;
    // The fixed indices below, up to 29, rely on this length.
    ASSERT_EQ(elements.size(), 30);
    elements[3].visible = false;
    elements[5].visible = false;
    // The input value is emptied so that the custom text is the one left to show in the row.
    elements[2].inputValue = QString();
    elements[2].customText = QStringLiteral("ហាង ZV");
    // Swaps the first and last elements, so a page that listed them in a fixed order and not in
    // the stored one would fail at rows 0 and 29.
    std::swap(elements[0], elements[29]);
    box->put(p.id, HivePrinterProfile::fromEntity(p));
    open(QStringLiteral("r1"));
    showTab(2);
    EXPECT_EQ(find<QLabel>("templateProfileName")->text(), QStringLiteral("Profile r1"));
    // The default layout hides four of its own; one of them was hidden already.
    const int visible = int(std::count_if(elements.cbegin(), elements.cend(), [](const auto &e) { return e.visible; }));
    EXPECT_EQ(find<QLabel>("templateCountLine")->text(),
              QString::number(visible) + QStringLiteral(" of 30 elements visible"));

    QList<QWidget *> rows;
    // Rows that are hidden widgets are passed over. A row for an element that is switched off
    // still counts, since that is held in a property and not in the row's visibility.
    for (QWidget *row : page->findChildren<QWidget *>(QStringLiteral("templateRow")))
        if (!row->isHidden())
            rows << row;
    ASSERT_EQ(rows.size(), 30);
    const auto kind = [&](int i) { return rows[i]->findChild<QLabel *>(QStringLiteral("templateRowKind"))->text(); };
    // Read from the property and not from the label's displayed text. A row without a text label,
    // such as a divider, gives an empty string.
    const auto text = [&](int i) {
        auto *label = rows[i]->findChild<QLabel *>(QStringLiteral("templateRowText"));
        return label ? label->property("fullText").toString() : QString();
    };
    EXPECT_EQ(kind(0), QStringLiteral("Logo"));
    EXPECT_EQ(kind(1), QStringLiteral("Store Name"));
    EXPECT_EQ(text(1), QStringLiteral("ZV Inventory"));
    EXPECT_EQ(kind(2), QStringLiteral("Store Name (Khmer)"));
    EXPECT_EQ(text(2), QStringLiteral("ហាង ZV"));
    EXPECT_EQ(kind(7), QStringLiteral("\u2014 Divider \u2014"));
    EXPECT_EQ(text(7), QString());
    EXPECT_FALSE(rows[3]->property("visibleElement").toBool());
    EXPECT_EQ(kind(29), QStringLiteral("(Blank Line)"));

    click("templateEdit");
    // Editing does not happen in the tab: the button puts the template page on top of the
    // navigator.
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ReceiptTemplatePage *>(navigator->currentPage()) != nullptr; }));
}

TEST_F(ProfileDetailPageTest, AFullTemplateWithThreeHiddenCountsTwentySevenVisible)
{
    PrinterProfileEntity p = store(QStringLiteral("r1"), PrinterProfile::receipt);
    // Sets every element, including those the default layout hides. Elements 0, 1 and 2 are
    // hidden, which leaves 30 - 3 = 27 visible.
    for (int i = 0; i < p.receiptTemplate.elements.size(); ++i)
        p.receiptTemplate.elements[i].visible = i >= 3;
    box->put(p.id, HivePrinterProfile::fromEntity(p));
    open(QStringLiteral("r1"));
    EXPECT_EQ(find<QLabel>("templateCountLine")->text(), QStringLiteral("27 of 30 elements visible"));
}

TEST_F(ProfileDetailPageTest, AProfileThatCannotBeResolvedIsNotFound)
{
    // Opened without loading, so the holder has neither a list nor a selection and no fallback
    // applies.
    open(QStringLiteral("missing"), false);
    EXPECT_EQ(find<QLabel>("profileNotFound")->text(), QStringLiteral("Profile not found."));
    EXPECT_TRUE(find<QLabel>("profileNotFound")->isVisible());
    EXPECT_TRUE(find<QTabBar>("profileTabs")->isHidden());

    // With profiles loaded, another id falls back to the selected one.
    page.reset();
    store(QStringLiteral("r1"), PrinterProfile::receipt);
    open(QStringLiteral("missing"));
    EXPECT_FALSE(find<QLabel>("profileNotFound")->isVisible());
    EXPECT_EQ(find<QLineEdit>("profileName")->text(), QStringLiteral("Profile r1"));
}

TEST_F(ProfileDetailPageTest, ScreenshotsOfTheThreeTabs)
{
    // A USB profile, so the connection tab is pictured with a device chosen. The path matches the
    // first printer the plugin reports below.
    PrinterProfileEntity p = store(QStringLiteral("r1"), PrinterProfile::receipt, [](PrinterConfig &c) {
        c.connectionType = PrinterConnectionType::usb;
        c.usbDevicePath = QStringLiteral("usb://TM-T82");
    });
    p.name = QStringLiteral("Front Counter ផ្នែកលក់");
    box->put(p.id, HivePrinterProfile::fromEntity(p));
    plugin->setDiscoveryLists({{DiscoveredPrinter{QStringLiteral("usb://TM-T82"), QStringLiteral("Epson TM-T82"), {}, {}},
                                DiscoveredPrinter{QStringLiteral("usb://XP-80"), QStringLiteral("Xprinter XP-80"), {}, {}}}});
    // Awaited before the page opens, so the devices found are already in the printer's state when
    // the connection tab is drawn.
    await(printer->listUsbPrinters());
    open(QStringLiteral("r1"));
    for (const QSize size : {QSize(1366, 768), QSize(600, 800)}) {
        page->resize(size);
        for (int tab = 0; tab < 3; ++tab) {
            showTab(tab);
            // Lets the new size and tab be laid out before the picture is taken.
            QCoreApplication::processEvents();
            static const char *names[] = {"configure", "connection", "template"};
            testing::saveScreenshot(page.get(), QStringLiteral("profile_detail_%1_%2x%3")
                                                    .arg(QLatin1String(names[tab]))
                                                    .arg(size.width())
                                                    .arg(size.height()));
        }
    }
    EXPECT_EQ(find<QTabBar>("profileTabs")->count(), 3);
}

} // namespace
} // namespace zv
