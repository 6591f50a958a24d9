/*
 * Drives the app configuration page through its own widgets, with a cubit on top of a fake
 * repository, and checks both what the page displays and what JSON goes out. A test fills the
 * fake's records or failures, opens the page, clicks and types by object name, then compares the
 * widgets with the fake's lists of loads and saved bodies. The fake's gate holds answers back, so
 * the loading and saving states can be looked at before an answer comes. Whatever concerns the
 * first load has to be set before the page is opened, because that load starts with it.
 */
#include "core/errors/app_exception.h"
#include "core/errors/error_message.h"
#include "feature/app_config/presentation/cubit/app_config_cubit.h"
#include "feature/app_config/presentation/pages/app_config_page.h"
#include "feature/app_config/presentation/widgets/app_config_form.h"
#include "feature/app_config/presentation/widgets/color_picker.h"
#include "shared/widgets/app_message.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/custom_text_field.h"
#include "support/readability.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include "../../app_config_fakes_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

// Malformed JSON does not fail here: the document is then null and the result is an empty object,
// so a typo in a literal shows up later as a page full of defaults.
QJsonObject appConfigPageObj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Holds more than the form sends back: updated_by and version_config.extra are dropped on save,
// and the stored provider twilio comes out as firebase. The colours mix upper and lower case, so a
// change of case on the way through is noticed.
const char *fullRecord = R"({"primary_color":"#ff6d00","appbar_color":"#3F51B5","appbar_text_color":"#FFFFFF",
  "appbar_gradient_start":"#3F51B5","appbar_gradient_end":"#1A237E","logo_url":"https://cdn.zv.local/logo.png",
  "location_default":"Siem Reap","theme_mode":"dark","otp_provider":"twilio","campaign_name":"Pchum Ben",
  "campaign_badge":"-20%","updated_by":"someone","version_config":{"latest_version":"1.2.0",
  "min_supported_version":"1.0","release_notes":"Faster","android_store_url":"https://play.example/zv",
  "ios_store_url":"https://apps.example/zv","force_update":true,"extra":1}})";

// Each test gets its own repository, shared between the fixture and the page's cubit, so records,
// failures and the gate can still be changed while the page is open.
class AppConfigPageTest : public ::testing::Test {
protected:
    void SetUp() override { repo = std::make_shared<testing::FakeAppConfigRepository>(); }
    // The page goes first, while the fixture still holds the repository its cubit works with.
    void TearDown() override { page.reset(); }

    // Returns without waiting for the record, which lets a test look at the loading or error
    // state.
    void openPage()
    {
        page = std::make_unique<AppConfigPage>(std::make_shared<AppConfigCubit>(repo));
        page->resize(1000, 800);
        page->show();
    }
    // Waits for the form and the loaded status together, as a form alone is no proof: after a
    // switch of target it exists before its record has arrived.
    void openLoaded()
    {
        openPage();
        ASSERT_TRUE(testing::waitUntil([&] {
            return form(QStringLiteral("customer")) && page->cubit().state().status == AppConfigStatus::loaded;
        }));
    }
    bool isBusy() const { return page->cubit().state().isBusy(); }
    // The target is part of the form's object name, so this is null until the page has a form for
    // that very target. Tests use it to see that a switch has taken place.
    AppConfigForm *form(const QString &target) const
    {
        return page->findChild<AppConfigForm *>(QStringLiteral("app_config_form_") + target);
    }
    template <class T = QWidget> T *find(const QString &name) const { return page->findChild<T *>(name); }
    CustomTextField *field(const QString &name) const { return find<CustomTextField>(name); }
    QString colour(const QString &name) const { return find<ColorPickerField>(name)->text(); }
    // Sends a real mouse click instead of calling click handlers, so a disabled button ignores it
    // just as it would for a user.
    void click(const QString &name) const
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Covers refused saves as well as accepted ones. When validation stops the save, no body is
    // added and the cubit is not busy, so this returns at once. Otherwise it waits until the cubit
    // is idle again, which includes reading the record back. With the gate closed that moment
    // cannot come, so such tests click the button directly.
    void save()
    {
        const int before = int(repo->savedBodies.size());
        click(QStringLiteral("saveConfigButton"));
        if (repo->savedBodies.size() > before || isBusy()) {
            ASSERT_TRUE(testing::waitUntil([&] { return !isBusy(); }));
        }
    }
    // Toasts live in an overlay on the page's anchor and not among the form's fields, so they are
    // looked up there. Title and message labels are not told apart; callers search the list for
    // the text they expect.
    QStringList toastTexts() const
    {
        QStringList texts;
        for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(page.get()))->toasts())
            for (QLabel *label : toast->findChildren<QLabel *>())
                texts.append(label->text());
        return texts;
    }
    // Gives an empty object when nothing was saved. A check that a key is absent would pass on
    // that too, so callers assert the number of saved bodies first.
    QJsonObject lastBody() const
    {
        return repo->savedBodies.isEmpty() ? QJsonObject{} : QJsonDocument::fromJson(repo->savedBodies.last()).object();
    }

    std::shared_ptr<testing::FakeAppConfigRepository> repo;
    std::unique_ptr<AppConfigPage> page;
};

TEST_F(AppConfigPageTest, OpensOnTheCustomerRecordWithTheLoadingViewUntilItArrives)
{
    // Closed before the page opens, so that the first load is asked for but stays unanswered and
    // the loading view remains long enough to be seen.
    repo->gate.close();
    openPage();
    EXPECT_EQ(repo->loads, QStringList{QStringLiteral("customer")});
    EXPECT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("loadingWidget")) != nullptr; }));
    // The target cannot be changed while a load is out; the selector is enabled again once the
    // record is there.
    EXPECT_FALSE(find(QStringLiteral("appTargetSelector"))->isEnabled());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("targetCustomer"))->isChecked());
    repo->gate.open();
    ASSERT_TRUE(testing::waitUntil([&] { return form(QStringLiteral("customer")) != nullptr; }));
    EXPECT_TRUE(find(QStringLiteral("appTargetSelector"))->isEnabled());

    // No record was put into the repository, so from here on the values are the page's defaults:
    // amber for the primary and app bar colours, white text, no gradient, light theme and no
    // forced update.
    EXPECT_EQ(colour(QStringLiteral("primaryColorField")), QStringLiteral("#FFB300"));
    EXPECT_EQ(colour(QStringLiteral("appBarColorField")), QStringLiteral("#FFB300"));
    EXPECT_EQ(colour(QStringLiteral("textColorField")), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(colour(QStringLiteral("gradientStartField")), QString());
    EXPECT_EQ(field(QStringLiteral("locationDefaultField"))->text(), QStringLiteral("Phnom Penh"));
    EXPECT_EQ(field(QStringLiteral("latestVersionField"))->text(), QString());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("theme_light"))->isChecked());
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("otp_firebase"))->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("forceUpdateSwitch"))->isChecked());
    EXPECT_TRUE(find(QStringLiteral("otpSection")));
    testing::saveScreenshot(page.get(), QStringLiteral("app_config_customer"));
}

TEST_F(AppConfigPageTest, SavingSendsTheFormsBodyAndShowsTheRecordReadBack)
{
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(fullRecord));
    // Differs from the sent record in its location alone. Battambang in the field after saving can
    // therefore only come from the record read back, not from what the form held.
    QJsonObject readBack = appConfigPageObj(fullRecord);
    readBack.insert(QStringLiteral("location_default"), QStringLiteral("Battambang"));
    repo->readBackOverride = readBack;
    openLoaded();
    EXPECT_EQ(find<ColorPickerField>(QStringLiteral("primaryColorField"))->findChild<QLabel *>(QStringLiteral("colorValue"))->text(),
              QStringLiteral("#FF6D00"));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("theme_dark"))->isChecked());
    // The record says twilio, yet firebase is the chosen option, and the saved body below carries
    // firebase as well.
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("otp_firebase"))->isChecked());
    EXPECT_TRUE(find<AppBarPreview>(QStringLiteral("appBarPreview"))->colors().hasGradient());
    // The spaces around the version are there to be trimmed: the body has to contain 1.3.
    field(QStringLiteral("latestVersionField"))->setText(QStringLiteral(" 1.3 "));

    save();
    ASSERT_EQ(repo->savedBodies.size(), 1);
    // Compares bytes, so the order of the keys and the way values are written count too. The
    // primary colour keeps its stored lower case although the field displays it in upper case.
    EXPECT_EQ(repo->savedBodies[0],
              QByteArray(R"({"platform":"mobile","country":"KH","app_type":"customer","primary_color":"#ff6d00",)"
                         R"("appbar_color":"#3F51B5","appbar_gradient_start":"#3F51B5","appbar_gradient_end":"#1A237E",)"
                         R"("appbar_text_color":"#FFFFFF","logo_url":"https://cdn.zv.local/logo.png","theme_mode":"dark",)"
                         R"("campaign_name":"Pchum Ben","campaign_badge":"-20%","location_default":"Siem Reap",)"
                         R"("otp_provider":"firebase","version_config":{"force_update":true,"latest_version":"1.3",)"
                         R"("min_supported_version":"1.0","release_notes":"Faster",)"
                         R"("android_store_url":"https://play.example/zv","ios_store_url":"https://apps.example/zv"}})"));
    // One load for opening the page and one for reading the record back after the save.
    EXPECT_EQ(repo->loads, (QStringList{QStringLiteral("customer"), QStringLiteral("customer")}));
    EXPECT_TRUE(testing::waitUntil([&] { return toastTexts().contains(QStringLiteral("App configuration saved successfully")); }));
    EXPECT_EQ(field(QStringLiteral("locationDefaultField"))->text(), QStringLiteral("Battambang"));
    // The typed 1.3 gives way to 1.2.0, because the record read back still has the old version.
    EXPECT_EQ(field(QStringLiteral("latestVersionField"))->text(), QStringLiteral("1.2.0"));
}

// The page went, closing its holder, while a load or a save was out: the late answer emits nothing.
TEST_F(AppConfigPageTest, AnAnswerAfterThePageWentEmitsNothing)
{
    // The load pass closes the gate before the page exists. The save pass needs a loaded record
    // first, so it closes the gate only just before the click.
    for (const bool saving : {false, true}) {
        SCOPED_TRACE(saving ? "save" : "load");
        // A new repository for each pass starts with its own gate, count and records, so the first
        // pass leaves nothing behind for the second.
        repo = std::make_shared<testing::FakeAppConfigRepository>();
        repo->records.insert(QStringLiteral("customer"), appConfigPageObj(fullRecord));
        auto cubit = std::make_shared<AppConfigCubit>(repo);
        if (!saving)
            repo->gate.close();
        page = std::make_unique<AppConfigPage>(cubit);
        page->resize(1000, 800);
        page->show();
        if (saving) {
            ASSERT_TRUE(testing::waitUntil([&] { return cubit->state().status == AppConfigStatus::loaded; }));
            repo->gate.close();
            click(QStringLiteral("saveConfigButton"));
            ASSERT_TRUE(isBusy());
        }
        // Taken while the answer is still held back, so the wait below can tell that the late
        // answer really came through. Without that, a count of zero signals would prove nothing.
        const int passed = repo->gate.passed;
        // Attached after the busy state was emitted, so that one is not counted. The local shared
        // pointer keeps the cubit alive for the spy once the page is gone.
        QSignalSpy spy(cubit.get(), &StateHolder::stateChanged);
        page.reset();
        repo->gate.open();
        // A save still reads its record back, as it did before the page went.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->gate.passed == passed + (saving ? 2 : 1); }));
        // Gives anything queued by the late answer its chance to be delivered before the count is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST_F(AppConfigPageTest, ValidationRunsOnlyOnSave)
{
    const QString versionMessage = QStringLiteral("Use a version like 1.2.0");
    // Each row makes one field invalid: a blank required text, a suffix, a fourth part, an empty
    // part, a leading letter and Khmer digits, which do not count as digits here. The last row is
    // well formed but newer than the latest version, 9.9.9 against 0.1.0.
    const struct {
        const char *field;
        QString text;
        QString message;
    } rows[] = {
        {"locationDefaultField", QStringLiteral("   "), QStringLiteral("Required")},
        {"latestVersionField", QStringLiteral("1.2.0-beta"), versionMessage},
        {"latestVersionField", QStringLiteral("1.2.0.4"), versionMessage},
        {"latestVersionField", QStringLiteral("1..2"), versionMessage},
        {"minSupportedVersionField", QStringLiteral("v1"), versionMessage},
        {"minSupportedVersionField", QStringLiteral("១.២"), versionMessage},
        {"minSupportedVersionField", QStringLiteral("9.9.9"), QStringLiteral("Must not be newer than the latest version")},
    };
    openLoaded();
    // Gives the last row something to compare with. Rows that overwrite this field put 0.1.0 back
    // afterwards.
    field(QStringLiteral("latestVersionField"))->setText(QStringLiteral("0.1.0"));
    for (const auto &row : rows) {
        CustomTextField *f = field(QString::fromLatin1(row.field));
        const QString before = f->text();
        f->setText(row.text);
        // Checked on the first row alone, since no save has run yet. Later rows may start with the
        // message that an earlier save left on the same field.
        if (&row == &rows[0]) {
            EXPECT_TRUE(f->errorText().isEmpty()); // not while typing
        }
        save();
        EXPECT_TRUE(repo->savedBodies.isEmpty()) << row.field << " " << row.text.toStdString();
        EXPECT_EQ(f->errorText(), row.message) << row.field << " " << row.text.toStdString();
        // Puts the valid text back, so that the next row again has just one invalid field.
        f->setText(before);
    }
    // A blank version is allowed, unlike a blank location. With both versions blank the body
    // leaves their keys out, and version_config shrinks to force_update.
    field(QStringLiteral("latestVersionField"))->setText(QString());
    save();
    ASSERT_EQ(repo->savedBodies.size(), 1);
    EXPECT_EQ(lastBody().value(QStringLiteral("version_config")).toObject(), (QJsonObject{{QStringLiteral("force_update"), false}}));
}

TEST_F(AppConfigPageTest, TheSellerTargetHasNoOtpAndSavesOnlyOnceItsRecordArrived)
{
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(R"({"location_default":"Kampot"})"));
    // The seller record does carry a provider, which makes the missing section and the missing key
    // in the body the page's doing and not a gap in the data.
    repo->records.insert(QStringLiteral("seller"), appConfigPageObj(R"({"location_default":"Kep","otp_provider":"mekongsms"})"));
    openLoaded();
    repo->gate.close();
    click(QStringLiteral("targetSeller"));
    // The form takes the seller's name before the seller's record arrives, and until then it still
    // displays the customer's values, here Kampot.
    ASSERT_TRUE(testing::waitUntil([&] { return form(QStringLiteral("seller")) != nullptr; }));
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("targetSeller"))->isChecked());
    EXPECT_FALSE(find(QStringLiteral("appTargetSelector"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("otpSection")));
    EXPECT_EQ(field(QStringLiteral("locationDefaultField"))->text(), QStringLiteral("Kampot"));
    // Must not send anything: the visible values belong to the customer while the target is
    // already the seller, so a save now would write Kampot into the seller's record.
    click(QStringLiteral("saveConfigButton"));
    click(QStringLiteral("targetCustomer")); // disabled while loading
    EXPECT_TRUE(repo->savedBodies.isEmpty());
    // The customer's first load and the seller's. The click on the locked customer chip added no
    // third one.
    EXPECT_EQ(repo->loads.size(), 2);

    repo->gate.open();
    ASSERT_TRUE(testing::waitUntil([&] { return !isBusy(); }));
    EXPECT_EQ(field(QStringLiteral("locationDefaultField"))->text(), QStringLiteral("Kep"));
    testing::saveScreenshot(page.get(), QStringLiteral("app_config_seller"));
    save();
    ASSERT_EQ(repo->savedBodies.size(), 1);
    EXPECT_EQ(lastBody().value(QStringLiteral("app_type")).toString(), QStringLiteral("seller"));
    EXPECT_FALSE(lastBody().contains(QStringLiteral("otp_provider")));
}

TEST_F(AppConfigPageTest, AFailedLoadAfterASwitchKeepsThePreviousRecordAndRefusesToSaveIt)
{
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(R"({"location_default":"Kampot"})"));
    // Failures are kept per target, so the customer still loads normally before and after the
    // failed switch.
    repo->loadFailures.insert(QStringLiteral("seller"),
                              std::make_exception_ptr(NetworkException(ExceptionInfo{QStringLiteral("offline")})));
    openLoaded();
    click(QStringLiteral("targetSeller"));
    ASSERT_TRUE(testing::waitUntil([&] { return page->cubit().state().status == AppConfigStatus::error; }));
    ASSERT_NE(form(QStringLiteral("seller")), nullptr);
    EXPECT_EQ(field(QStringLiteral("locationDefaultField"))->text(), QStringLiteral("Kampot"));
    // With an earlier record to display, the form stays in place of the full error view. That view
    // belongs to a first load that failed.
    EXPECT_FALSE(find(QStringLiteral("errorView")));
    EXPECT_TRUE(toastTexts().isEmpty());
    // The form is named for the seller but filled from the customer, so the save has to be refused
    // until a load succeeds.
    save();
    EXPECT_TRUE(repo->savedBodies.isEmpty());
    // Back to the customer record, saving works again.
    click(QStringLiteral("targetCustomer"));
    ASSERT_TRUE(testing::waitUntil([&] { return form(QStringLiteral("customer")) && !isBusy(); }));
    save();
    EXPECT_EQ(repo->savedBodies.size(), 1);
}

TEST_F(AppConfigPageTest, AFailedSaveShowsItsErrorKeepsTheEditsAndCanBeRetried)
{
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(R"({"location_default":"Kampot"})"));
    // Kept as an object so that the expected toast text is built by errorMessage() from the same
    // failure instead of being copied here.
    const ServerException failure(ExceptionInfo{QStringLiteral("Service unavailable")});
    repo->saveFailure = std::make_exception_ptr(failure);
    openLoaded();
    field(QStringLiteral("campaignNameField"))->setText(QStringLiteral("Water Festival"));
    save();
    EXPECT_TRUE(testing::waitUntil([&] { return toastTexts().contains(errorMessage(failure)); }));
    EXPECT_EQ(field(QStringLiteral("campaignNameField"))->text(), QStringLiteral("Water Festival"));
    EXPECT_TRUE(find(QStringLiteral("appTargetSelector"))->isEnabled());

    // A null exception pointer lets the next save through. The retry then has to send the edit
    // typed before the failure, without typing it again.
    repo->saveFailure = nullptr;
    save();
    ASSERT_EQ(repo->savedBodies.size(), 1);
    EXPECT_EQ(lastBody().value(QStringLiteral("campaign_name")).toString(), QStringLiteral("Water Festival"));
}

TEST_F(AppConfigPageTest, OnlyAGradientStartSendsNoEndAndPreviewsSolid)
{
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(fullRecord));
    openLoaded();
    // The clear button is searched inside the end field, because the start field has a button of
    // the same name.
    QTest::mouseClick(find<ColorPickerField>(QStringLiteral("gradientEndField"))->findChild<QAbstractButton *>(QStringLiteral("colorClear")),
                      Qt::LeftButton);
    const auto preview = find<AppBarPreview>(QStringLiteral("appBarPreview"))->colors();
    EXPECT_FALSE(preview.hasGradient());
    // A gradient needs both ends. With the end cleared, the preview falls back to a plain
    // background, the record's #3F51B5 with full alpha.
    EXPECT_EQ(preview.background, QColor::fromRgb(0xFF3F51B5));
    save();
    ASSERT_EQ(repo->savedBodies.size(), 1);
    EXPECT_TRUE(lastBody().contains(QStringLiteral("appbar_gradient_start")));
    EXPECT_FALSE(lastBody().contains(QStringLiteral("appbar_gradient_end")));
}

TEST_F(AppConfigPageTest, AFailedFirstLoadShowsTheErrorViewWithARetry)
{
    repo->loadFailures.insert(QStringLiteral("customer"),
                              std::make_exception_ptr(NetworkException(ExceptionInfo{QStringLiteral("offline")})));
    openPage();
    ASSERT_TRUE(testing::waitUntil([&] { return find(QStringLiteral("errorView")) != nullptr; }));
    EXPECT_FALSE(form(QStringLiteral("customer")));
    // Has to happen before the click, as the retry asks for the same target and would run into the
    // same failure.
    repo->loadFailures.clear();
    click(QStringLiteral("errorViewRetry"));
    EXPECT_TRUE(testing::waitUntil([&] { return form(QStringLiteral("customer")) != nullptr; }));
    EXPECT_EQ(repo->loads.size(), 2);
}

TEST_F(AppConfigPageTest, TargetChipsAndThemeOptionsReadWhetherChosenOrNot)
{
    // Applies to the whole application, so the colours measured below are those of the light theme
    // whatever was set before.
    AppTheme::apply(*qApp, AppTheme::light());
    repo->records.insert(QStringLiteral("customer"), appConfigPageObj(fullRecord));
    // Opens a new page at each size, so the second starts unscrolled. The assignment below
    // destroys the page of the pass before.
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        SCOPED_TRACE(size.width());
        page = std::make_unique<AppConfigPage>(std::make_shared<AppConfigCubit>(repo));
        page->resize(size);
        page->show();
        ASSERT_TRUE(testing::waitUntil([&] {
            return page->findChild<AppConfigForm *>(QStringLiteral("app_config_form_customer"))
                && page->cubit().state().status == AppConfigStatus::loaded;
        }));
        auto *dark = page->findChild<QAbstractButton *>(QStringLiteral("theme_dark"));
        ASSERT_TRUE(dark && dark->isChecked());
        auto *scroll = page->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        // Lets the layout settle before contrast is measured. The measurement is repeated after
        // scrolling, when other parts of the form are in view.
        QApplication::processEvents();
        EXPECT_THAT(testing::lowContrastTexts(page.get()), ::testing::IsEmpty()) << "the top of the form";
        scroll->ensureWidgetVisible(dark);
        QApplication::processEvents();
        for (const char *name : {"targetCustomer", "targetSeller", "theme_light", "theme_dark", "theme_system"}) {
            auto *button = page->findChild<QAbstractButton *>(QLatin1String(name));
            ASSERT_TRUE(button && button->isVisible()) << name;
            // The button's rectangle is moved into page coordinates and must fit completely. On
            // the 1024x700 page, a button 40 high at y 680 would end at 719, past the last row
            // 699, and fail.
            EXPECT_TRUE(QRect(QPoint(0, 0), page->size()).contains(QRect(button->mapTo(page.get(), QPoint(0, 0)), button->size())))
                << name << " is in view";
        }
        EXPECT_THAT(testing::lowContrastTexts(page.get()), ::testing::IsEmpty());
        testing::saveScreenshot(page.get(), QStringLiteral("app_config_theme_%1x%2").arg(size.width()).arg(size.height()));
    }
}

} // namespace
} // namespace zv
