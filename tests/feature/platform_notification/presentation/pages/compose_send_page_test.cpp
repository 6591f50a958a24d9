/*
 * Opens the compose page in a navigator harness, drives it with mouse, keyboard and fake pickers,
 * and checks the labels, the recorded requests and the result the page closes with. Audience
 * choices become filters and leave as an estimate request when a test fires the shared manual
 * timer, so the test decides how many edits share one request. Content goes through the page's
 * checks and a confirm dialog before it becomes a send request. The two rules tests call the
 * compose functions directly, without a page. The services are filled in before open(), which
 * builds the page from them.
 */
#include "../../notification_fixture.h"

#include "core/errors/app_exception.h"
#include "feature/platform_notification/presentation/cubit/send_cubit.h"
#include "feature/platform_notification/presentation/cubit/template_cubit.h"
#include "feature/platform_notification/presentation/pages/compose_send_page.h"
#include "feature/platform_notification/presentation/pages/compose_send_rules.h"
#include "feature/platform_notification/presentation/widgets/notification_preview_card.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

// The fakes are shared between the fixture and the services, so a test can change an answer while
// the page is open and still read what was recorded.
class ComposeSendPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        services.repository = repo;
        services.imagePicker = std::make_shared<testing::FakeNotificationImagePicker>(dir.path());
        services.datePicker = dates;
        services.timePicker = times;
        // The timer objects made here share one state, which lets a test see and fire a timer that
        // the page owns.
        services.estimateTimer = [t = timer] { return std::make_unique<testing::ManualEstimateTimer>(t); };
        services.now = [this] { return now; };
    }
    // Waits for a pending timer as well as a visible page, because the opening estimate is already
    // scheduled then and settleEstimate() needs something to fire. It uses EXPECT since ASSERT
    // works only in functions that return void.
    ComposeSendPage *open()
    {
        page = new ComposeSendPage(services);
        harness.push(page, answer);
        EXPECT_TRUE(testing::waitUntil([this] { return page->isVisible() && timer->pending; }));
        return page;
    }
    // Gives null when no child has both this name and this type. Callers use the result without a
    // check, so names and types here must match the page.
    template <class T> T *child(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    // Needs at least one recorded estimate, so call it after settleEstimate().
    QByteArray lastEstimateBody() const { return repo->estimates.constLast().audienceJson().toJson(); }
    void click(const char *name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    // Fires the waiting estimate and waits until its answer is shown.
    void settleEstimate()
    {
        const auto before = repo->estimates.size();
        ASSERT_TRUE(testing::fireEstimate(*timer));
        // Both halves are needed: before the request starts, estimating is still false, so that
        // test alone would pass too early.
        ASSERT_TRUE(testing::waitUntil([&] { return repo->estimates.size() == before + 1 && !page->sendCubit()->state().estimating; }));
    }
    QDialog *confirmDialog() const
    {
        // Only a visible dialog counts, so one that was dismissed but not yet deleted is not
        // found. Null means that no question is being asked.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->objectName() == u"composeConfirmDialog")
                return d;
        return nullptr;
    }
    QString snack()
    {
        SnackBar *bar = SnackBar::current(&harness.host);
        return bar ? bar->text() : QString();
    }
    void pressSend() { QTest::mouseClick(child<QPushButton>("composeSendButton"), Qt::LeftButton); }
    // Fills the title in Khmer only and the message in English only, which is enough content to
    // send and leaves one blank language in each for the request body to show.
    void typeInline()
    {
        testing::typeText(child<QLineEdit>("composeTitleKm"), QStringLiteral("ប្រូម៉ូសិន"));
        child<QPlainTextEdit>("composeMessageEn")->setPlainText(QStringLiteral("Half price today"));
    }

    QTemporaryDir dir;
    std::shared_ptr<testing::FakeNotificationRepository> repo = std::make_shared<testing::FakeNotificationRepository>();
    std::shared_ptr<testing::FakeDatePicker> dates = std::make_shared<testing::FakeDatePicker>();
    std::shared_ptr<testing::FakeTimePicker> times = std::make_shared<testing::FakeTimePicker>();
    std::shared_ptr<testing::ManualEstimateTimer::Shared> timer = std::make_shared<testing::ManualEstimateTimer::Shared>();
    // A fixed clock, so that past and future times and the picker's range come out the same on
    // every run.
    QDateTime now = QDateTime(QDate(2025, 1, 31), QTime(9, 0));
    NotificationPageServices services;
    testing::NotificationNavigatorHarness harness;
    // Stays empty until the page closes with a result, so has_value() tells a closed page from one
    // that is still open.
    std::shared_ptr<std::optional<QVariant>> answer = std::make_shared<std::optional<QVariant>>();
    // Not owned by the fixture. The page can be deleted once it leaves the navigator, so after a
    // close the tests look at the repository, the answer and the snack bar instead.
    ComposeSendPage *page = nullptr;
};

TEST(ComposeSendRules, UserIdsAndTheSpentAmountAreReadLoosely)
{
    // Splitting at the commas gives " a", " ", "b " and two empty parts; trimming and dropping the
    // blanks leaves a and b. Repeated ids are kept, as the next check shows.
    EXPECT_EQ(compose::parseUserIds(QStringLiteral(" a, ,b ,,")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(compose::parseUserIds(QStringLiteral("a,a")), (QStringList{QStringLiteral("a"), QStringLiteral("a")}));
    ComposeChoices c;
    c.minTotalSpent = QStringLiteral("abc");
    // Text that is not a number leaves the filter unset, which is different from a minimum of
    // zero.
    EXPECT_FALSE(compose::filters(c).minTotalSpent);
    c.minTotalSpent = QStringLiteral(" 12.5 ");
    EXPECT_EQ(compose::filters(c).minTotalSpent, 12.5);
    c.userIds = QStringLiteral("a");
    // User ids count only in test mode; outside it the typed text stays in the choices but is not
    // sent.
    EXPECT_TRUE(compose::filters(c).userIds.isEmpty());
    c.testMode = true;
    EXPECT_EQ(compose::filters(c).userIds, QStringList{QStringLiteral("a")});
}

// The same choices are used for all three targets and only the target changes, so what drops out
// of the filters is decided by the target alone.
TEST(ComposeSendRules, OnlyTheGroupsTheTargetShowsAreSent)
{
    ComposeChoices c;
    c.provinces = {QStringLiteral("Kampot")};
    c.hasOrdered = true;
    c.storeStatuses = {QStringLiteral("active")};
    const struct {
        PlatformNotificationTarget target;
        bool customers, sellers;
    } cases[] = {{PlatformNotificationTarget::customer, true, false},
                 {PlatformNotificationTarget::seller, false, true},
                 {PlatformNotificationTarget::both, true, true}};
    for (const auto &k : cases) {
        c.target = k.target;
        const AudienceFilters f = compose::filters(c);
        EXPECT_EQ(!f.provinces.isEmpty(), k.customers);
        // Checked with has_value() because false is a real filter here: it asks for customers
        // without orders, while no value asks for nothing.
        EXPECT_EQ(f.hasOrdered.has_value(), k.customers);
        EXPECT_EQ(!f.storeStatuses.isEmpty(), k.sellers);
    }
}

TEST_F(ComposeSendPageTest, TheFirstEstimateAsksForCustomersOnlyAfterTheDelay)
{
    open();
    EXPECT_EQ(timer->lastMs, ComposeSendPage::estimateDelayMs);
    EXPECT_TRUE(repo->estimates.isEmpty());
    settleEstimate();
    // With nothing chosen the body has no filters key at all, not an empty object.
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"customer"})"));
    EXPECT_EQ(child<QLabel>("composeEstimate")->text(), u"≈ 250 recipients");
}

TEST_F(ComposeSendPageTest, ChipTogglesInARowSendOneEstimateWithAllOfThem)
{
    open();
    settleEstimate();
    click("composeFiltersToggle");
    click("chip_Kampot");
    click("chip_Takeo");
    click("chip_gold");
    // The 1 is the opening estimate; the three clicks have sent nothing yet.
    EXPECT_EQ(repo->estimates.size(), 1);
    settleEstimate();
    EXPECT_EQ(repo->estimates.size(), 2);
    // Nothing is left waiting, so the three clicks cannot lead to a second request later.
    EXPECT_FALSE(timer->pending);
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"customer","filters":{"provinces":["Kampot","Takeo"],"loyalty_tiers":["gold"]}})"));
}

TEST_F(ComposeSendPageTest, NeverOrderedAloneFiltersOnNoOrders)
{
    open();
    click("composeFiltersToggle");
    click("composeBuyersOnly");
    // This choice and the buyers-only one exclude each other, so clicking it also clears the
    // other. Both feed has_ordered, and the last click decides: false.
    click("composeNeverOrdered");
    settleEstimate();
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"customer","filters":{"has_ordered":false}})"));
    EXPECT_FALSE(child<QAbstractButton>("composeBuyersOnly")->isChecked());
    click("composeNeverOrdered");
    settleEstimate();
    // Clearing the choice goes back to no filter and not to has_ordered true.
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"customer"})"));
}

TEST_F(ComposeSendPageTest, HiddenCustomerChoicesComeBackWithTheirGroupButAreNotSentMeanwhile)
{
    repo->estimate = [](const SendNotificationRequest &r) {
        return r.targetType == PlatformNotificationTarget::both ? AudienceEstimate{300, 250, 50} : AudienceEstimate{50, 0, 50};
    };
    open();
    click("composeFiltersToggle");
    click("chip_Kampot");
    click("target_seller");
    settleEstimate();
    // Kampot is still chosen but its group is hidden for sellers, so it must not narrow the
    // audience.
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"seller"})"));
    EXPECT_EQ(page->preview()->appNameText(), u"ZV STORE");
    click("target_both");
    settleEstimate();
    EXPECT_EQ(lastEstimateBody(), QByteArray(R"({"target_type":"both","filters":{"provinces":["Kampot"]}})"));
    EXPECT_TRUE(child<QAbstractButton>("chip_Kampot")->isChecked());
    // With both targets the label adds the split: 250 customers and 50 sellers make the 300.
    EXPECT_EQ(child<QLabel>("composeEstimate")->text(), u"≈ 300  (Customers 250 · Sellers 50)");
}

TEST_F(ComposeSendPageTest, TheEstimateBoxShowsProgressTestModeAndFailure)
{
    // Holding the first estimate keeps the page in its waiting state long enough to read the
    // label.
    repo->heldEstimates = {0};
    open();
    // settleEstimate() would not do here, since it waits for the answer that is being held.
    ASSERT_TRUE(testing::fireEstimate(*timer));
    ASSERT_TRUE(testing::waitUntil([&] { return page->sendCubit()->state().estimating; }));
    EXPECT_EQ(child<QLabel>("composeEstimate")->text(), u"Estimating audience…");
    repo->heldEstimates.clear();
    ASSERT_TRUE(testing::waitUntil([&] { return !page->sendCubit()->state().estimating; }));
    QTest::mouseClick(child<QAbstractButton>("composeTestMode"), Qt::LeftButton);
    child<QPlainTextEdit>("composeUserIds")->setPlainText(QStringLiteral("u1, u2"));
    // In test mode the label counts the typed ids, "u1, u2" giving 2, and no estimate has to be
    // fired for it.
    EXPECT_EQ(child<QLabel>("composeEstimate")->text(), u"Test mode: 2 user(s)");
    QTest::mouseClick(child<QAbstractButton>("composeTestMode"), Qt::LeftButton);
    repo->estimate = [](const SendNotificationRequest &) -> AudienceEstimate {
        throw ServerException(ExceptionInfo{QStringLiteral("down")});
    };
    settleEstimate();
    // The cubit turns a failed estimate into zeros, so the box shows 0 and no error text.
    EXPECT_EQ(child<QLabel>("composeEstimate")->text(), u"≈ 0 recipients");
}

TEST_F(ComposeSendPageTest, NothingIsSentWithoutContentOrWithoutTestUsers)
{
    open();
    pressSend();
    EXPECT_EQ(snack(), u"Add content, and user IDs if test mode is on.");
    typeInline();
    // The content is now complete, so the second refusal can only come from the missing user ids.
    QTest::mouseClick(child<QAbstractButton>("composeTestMode"), Qt::LeftButton);
    EXPECT_EQ(child<QPushButton>("composeSendButton")->text(), u"Send test");
    pressSend();
    EXPECT_EQ(snack(), u"Add content, and user IDs if test mode is on.");
    EXPECT_FALSE(confirmDialog());
    child<QPlainTextEdit>("composeUserIds")->setPlainText(QStringLiteral("u1,u2"));
    pressSend();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    EXPECT_EQ(confirmDialog()->findChild<QLabel *>(QStringLiteral("confirmText"))->text(), u"Test send to 2 user(s).");
    QTest::mouseClick(confirmDialog()->findChild<QPushButton *>(QStringLiteral("confirmCancel")), Qt::LeftButton);
    // A request that should not happen cannot be waited for, so the event loop runs for a moment
    // to let a wrong one show up.
    testing::spinFor(50);
    EXPECT_TRUE(repo->sends.isEmpty());
}

TEST_F(ComposeSendPageTest, ASendNowConfirmsTheEstimateAndClosesWithTrue)
{
    open();
    settleEstimate();
    typeInline();
    EXPECT_EQ(page->preview()->titleText(), QStringLiteral("ប្រូម៉ូសិន"));
    EXPECT_EQ(page->preview()->messageText(), u"Half price today");
    // Return in the title field leads to the same question as the send button; it does not send
    // directly.
    QTest::keyClick(child<QLineEdit>("composeTitleKm"), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    QDialog *dialog = confirmDialog();
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text(), u"Send notification?");
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
              u"Sending to ≈ 250 recipients (Customers). This cannot be undone.");
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("confirmAccept"))->text(), u"Send");
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, QVariant(true));
    ASSERT_EQ(repo->sends.size(), 1);
    // The exact body: a language left blank goes out as an empty string, is_test is written even
    // when false, and filters is absent because none were chosen.
    EXPECT_EQ(repo->sends[0].toJson().toJson(),
              QByteArray(R"({"category":"promotional","title":{"en":"","km":")") + QStringLiteral("ប្រូម៉ូសិន").toUtf8()
                  + R"("},"message":{"en":"Half price today","km":""},"target_type":"customer","is_test":false})");
    EXPECT_EQ(snack(), u"Notification sent (Sent)");
}

TEST_F(ComposeSendPageTest, ATemplateSendCarriesOnlyItsIdAndTheAudience)
{
    NotificationTemplate t = testing::notificationTemplate("t1", "Promo", PlatformNotificationCategory::systemAlert);
    ActionButton b;
    b.text = LocalizedText{QStringLiteral("Open"), QString()};
    // One button has a label and one is blank, to check that the preview shows only the first.
    t.actionButtons = {b, ActionButton{}};
    repo->templates = [t] { return QList<NotificationTemplate>{t}; };
    open();
    // Typed before the template is picked, so there is inline text that the request must leave
    // out.
    typeInline();
    auto *picker = child<QComboBox>("composeTemplatePicker");
    // The templates arrive after the page opens. Two entries are the loaded template at index 1
    // and the one that stands before it.
    ASSERT_TRUE(testing::waitUntil([&] { return picker->count() == 2; }));
    picker->setCurrentIndex(1);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex(), so the
    // test has to send it itself.
    Q_EMIT picker->activated(1);
    EXPECT_FALSE(child<QWidget>("composeInline")->isVisibleTo(page));
    EXPECT_EQ(page->preview()->titleText(), u"Title Promo");
    EXPECT_EQ(page->preview()->shownButtonLabels(), QStringList{QStringLiteral("Open")});
    pressSend();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    EXPECT_EQ(confirmDialog()->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
              u"Sending to ≈ — recipients (Customers). This cannot be undone.");
    QTest::mouseClick(confirmDialog()->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return answer->has_value(); }));
    // Neither the typed text nor the template's category is in the body; the id stands for all the
    // content.
    EXPECT_EQ(repo->sends[0].toJson().toJson(), QByteArray(R"({"template_id":"t1","target_type":"customer","is_test":false})"));
}

TEST_F(ComposeSendPageTest, AScheduleIsPickedAheadAndSentInUtc)
{
    open();
    typeInline();
    click("composeSchedule");
    EXPECT_EQ(dates->calls, 1);
    // The date picker has no answer yet, which counts as cancelled: the time is not asked for and
    // the page stays on sending now.
    EXPECT_EQ(times->calls, 0);
    EXPECT_EQ(child<QPushButton>("composeSendButton")->text(), u"Send now");
    EXPECT_TRUE(child<QAbstractButton>("composeSendNow")->isChecked());
    EXPECT_EQ(dates->first, now.date());
    EXPECT_EQ(dates->initial, now.date());
    EXPECT_EQ(dates->last, now.date().addDays(365));

    dates->answer = now.date();
    // An hour before the fixed 09:00. The page accepts and shows it, and refuses it only when send
    // is pressed.
    times->answer = QTime(8, 0);
    click("composeSchedule");
    // With the clock at 09:00 the time picker starts one hour ahead.
    EXPECT_EQ(times->initial, QTime(10, 0));
    EXPECT_EQ(child<QPushButton>("composeSendButton")->text(), u"Schedule");
    EXPECT_EQ(child<QPushButton>("composeScheduleTime")->text(), u"31 Jan 2025, 08:00");
    pressSend();
    EXPECT_EQ(snack(), u"Pick a time in the future");
    EXPECT_FALSE(confirmDialog());

    times->answer = QTime(14, 30);
    click("composeScheduleTime");
    pressSend();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    EXPECT_EQ(confirmDialog()->findChild<QLabel *>(QStringLiteral("confirmTitle"))->text(), u"Schedule notification?");
    // A scheduled send can still be cancelled from History: the question does not say otherwise.
    const QString asked = confirmDialog()->findChild<QLabel *>(QStringLiteral("confirmText"))->text();
    EXPECT_TRUE(asked.startsWith(u"Will be sent to ≈ ")) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(u"Until then it can be cancelled from History.")) << asked.toStdString();
    EXPECT_FALSE(asked.contains(u"cannot be undone"));
    QTest::mouseClick(confirmDialog()->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return answer->has_value(); }));
    // QDateTime compares moments, so a value in UTC equals this local 14:30 when both name the
    // same instant.
    EXPECT_EQ(repo->sends[0].scheduleAt, QDateTime(now.date(), QTime(14, 30)));
    EXPECT_EQ(snack(), u"Notification scheduled");
}

TEST_F(ComposeSendPageTest, TheDatePickerStartsInsideItsRangeAndSendNowDropsTheSchedule)
{
    open();
    // The fake returns a day beyond the 365 allowed, so the first click stores a date outside the
    // range. The second click must open the picker at day 365 instead of day 400.
    dates->answer = now.date().addDays(400);
    times->answer = QTime(9, 0);
    click("composeSchedule");
    click("composeScheduleTime");
    EXPECT_EQ(dates->initial, now.date().addDays(365));
    click("composeSendNow");
    EXPECT_EQ(child<QPushButton>("composeSendButton")->text(), u"Send now");
    // Choosing to send now removes the stored time as well, so it cannot end up in a later
    // request.
    EXPECT_FALSE(page->choices().scheduleAt);
}

TEST_F(ComposeSendPageTest, ADeepLinkMustNameADestinationBeforeAnythingIsSent)
{
    open();
    typeInline();
    // A destination with an empty id is not complete, so the send stops before the question.
    QTest::keyClicks(child<QLineEdit>("composeDeepLink"), QStringLiteral("product?id="));
    pressSend();
    auto *problem = child<QLabel>("composeDeepLinkProblem");
    EXPECT_TRUE(problem->isVisibleTo(page));
    EXPECT_EQ(problem->text(), u"Choose a destination and add its id");
    EXPECT_FALSE(confirmDialog());
    QTest::keyClicks(child<QLineEdit>("composeDeepLink"), QStringLiteral("67f0"));
    // Typing on gives "product?id=67f0", and the message goes away with the edit, without another
    // press of send.
    EXPECT_FALSE(problem->isVisibleTo(page));
}

TEST_F(ComposeSendPageTest, AFailedSendStaysWithItsTextAndCanBeSentAgain)
{
    repo->sent = [](const SendNotificationRequest &) -> PlatformNotification {
        throw ServerException(ExceptionInfo{QStringLiteral("Quota reached")});
    };
    open();
    typeInline();
    pressSend();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    QTest::mouseClick(confirmDialog()->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return page->sendCubit()->state().status == ViewStatus::failure; }));
    EXPECT_EQ(snack(), u"Quota reached");
    // No answer means the page is still open, so the text can be corrected and sent again.
    EXPECT_FALSE(answer->has_value());
    EXPECT_TRUE(child<QPushButton>("composeSendButton")->isEnabled());
    EXPECT_EQ(child<QLineEdit>("composeTitleKm")->text(), QStringLiteral("ប្រូម៉ូសិន"));
}

TEST_F(ComposeSendPageTest, ASendAnsweredAfterThePageIsGoneTouchesNothing)
{
    open();
    typeInline();
    pressSend();
    ASSERT_TRUE(testing::waitUntil([&] { return confirmDialog() != nullptr; }));
    // Set after the dialog is up and before accepting, so the send itself is caught by the hold.
    repo->holdAll = true;
    QTest::mouseClick(confirmDialog()->findChild<QPushButton *>(QStringLiteral("confirmAccept")), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return repo->sends.size() == 1; }));
    // Turns null when the page is deleted, which the raw pointer cannot show; after that `page`
    // must not be used.
    QPointer<ComposeSendPage> gone(page);
    harness.navigator->removePage(page);
    ASSERT_TRUE(testing::waitUntil([&] { return !gone; }));
    // Earlier requests may already have been counted, so the wait looks for a rise and not for a
    // fixed number.
    const int before = repo->answered;
    repo->holdAll = false;
    ASSERT_TRUE(testing::waitUntil([&] { return repo->answered > before; }));
    // Leaves time for anything that still runs after the answer, so a late snack bar would be
    // noticed.
    testing::spinFor(50);
    EXPECT_TRUE(snack().isEmpty()) << snack().toStdString();
    // Removing the page may leave some result or none, and both pass; only true is ruled out, as
    // it would report a finished send.
    EXPECT_NE(answer->value_or(QVariant()), QVariant(true));
}

TEST_F(ComposeSendPageTest, AnUploadedImageIsReencodedAndShownInThePreview)
{
    open();
    click("composeImageButton");
    // The key appears in the choices only after the upload has been answered, so the checks below
    // can rely on it.
    ASSERT_TRUE(testing::waitUntil([&] { return page->choices().imageKey.has_value(); }));
    ASSERT_EQ(repo->uploads.size(), 1);
    EXPECT_TRUE(repo->uploads[0].endsWith(QStringLiteral("/poster.jpg")));
    // Asks the image reader for the format, so the file has to be a JPEG and not just carry the
    // name.
    EXPECT_EQ(QImageReader(repo->uploads[0]).format(), QByteArray("jpeg"));
    EXPECT_EQ(std::static_pointer_cast<testing::FakeNotificationImagePicker>(services.imagePicker)->quality, 85);
    EXPECT_EQ(child<QPushButton>("composeImageButton")->text(), u"Replace image");
    ASSERT_NE(page->preview()->imageArea(), nullptr);
}

} // namespace
} // namespace zv
