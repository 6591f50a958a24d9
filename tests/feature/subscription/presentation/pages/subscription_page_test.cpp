/*
 * Drives the subscription page through its widgets over a fake repository whose answers are
 * callables that a test can swap at any moment. The base fixture opens the page and finds its
 * parts by object name; the derived one adds a fake that remembers upgrades and reports a pending
 * invoice after the first. Sheets and confirmations are separate top-level windows, so free
 * helpers search the application for them. The fake's call records show what was sent, while
 * labels and properties show what the user sees. The last test checks the date and money
 * formatting on its own.
 */
#include "core/utils/display_format.h"
#include "../../subscription_fixture.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/json_read.h"
#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "feature/subscription/presentation/pages/subscription_page.h"
#include "feature/subscription/presentation/widgets/subscription_look.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/snack_bar.h"
#include "support/confirm_answer.h"
#include "support/readability.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace zv {
namespace {

using testing::FakeSubscriptionRepository;

// Finds a visible top-level widget by type and object name, or gives null. Skipping hidden ones
// matters because a closed sheet may still exist until its deferred deletion runs.
template <class T> T *subscriptionTop(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible() && t->objectName() == QLatin1String(name))
            return t;
    return nullptr;
}

// Counts instead of stopping at the first match, so a test can tell one open sheet from two and
// can wait for the count to fall to zero.
int subscriptionOpenSheets(const char *name)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(name))
            ++n;
    return n;
}

// Every tier gets the same period end and 45 of 50 products. Neither a notification limit nor a
// grace date is set; a test that needs a grace date adds it to the returned value.
StoreSubscriptionStatus subscriptionStatus(const char *tier, bool autoRenew = false, const char *status = "active")
{
    StoreSubscriptionStatus s;
    s.tier = QLatin1String(tier);
    s.status = QLatin1String(status);
    s.autoRenew = autoRenew;
    s.currentPeriodEnd = QDateTime(QDate(2025, 3, 31), QTime(12, 0), Qt::UTC);
    s.usage.products = 45;
    s.usage.productLimit = 50;
    s.usage.followerNotifications = 12;
    return s;
}

// SetUp supplies only the plans. A test assigns fake->status before open(), since the page loads
// as it opens, and may swap it later to change what the next load returns.
class SubscriptionPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Translator::instance().load();
        fake->plans = [] { return testing::subscriptionCatalogue(); };
    }
    // Open dialogs are rejected while their page still exists, and then the page goes. Flushing
    // the deferred deletes destroys widgets that were only scheduled for deletion, so the next
    // test's search of top-level widgets does not meet them.
    void TearDown() override
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog *>(w) && w->isVisible())
                qobject_cast<QDialog *>(w)->reject();
        page.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void open()
    {
        page = std::make_unique<SubscriptionPage>(fake);
        page->resize(1024, 700);
        page->show();
        // isLoading alone could read false before the load has begun, so the call count must show
        // that a request was made. Unlike waiting for a status, this also ends when the load
        // fails.
        ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit()->state().isLoading && fake->statusCalls > 0; }));
    }
    // Gives null when nothing has that name, which tests use to show that a button or banner is
    // absent.
    template <class T = QWidget> T *find(const char *name) const { return page->findChild<T *>(QLatin1String(name)); }
    QList<QWidget *> planCards() const { return page->findChildren<QWidget *>(QStringLiteral("subscriptionPlanCard")); }
    // The cards share one object name, so the tier property is what tells them apart.
    QWidget *planCard(const char *tier) const
    {
        for (QWidget *card : planCards())
            if (card->property("tier").toString() == QLatin1String(tier))
                return card;
        return nullptr;
    }
    // Null has two causes: no card for the tier, or a card without a button, as with a free plan
    // that is not the current one.
    QPushButton *planButton(const char *tier) const
    {
        QWidget *card = planCard(tier);
        return card ? card->findChild<QPushButton *>(QStringLiteral("subscriptionPlanAction")) : nullptr;
    }

    std::shared_ptr<FakeSubscriptionRepository> fake = std::make_shared<FakeSubscriptionRepository>();
    std::unique_ptr<SubscriptionPage> page;
};

TEST_F(SubscriptionPageTest, AFailedFirstLoadOffersRetryAndALaterFailureKeepsThePage)
{
    // The exception's own words must not reach the page; the label below shows the general message
    // instead.
    fake->status = []() -> StoreSubscriptionStatus { throw std::runtime_error("the answer holds no data"); };
    open();
    auto *error = find("subscriptionErrorRetry");
    ASSERT_TRUE(error && error->isVisible());
    EXPECT_EQ(find<QLabel>("subscriptionErrorText")->text(), u"Something went wrong. Please try again.");
    auto *retry = find<QPushButton>("subscriptionRetry");
    EXPECT_EQ(retry->text(), t("subscription.retry"));

    fake->status = [] { return subscriptionStatus("basic"); };
    retry->click();
    ASSERT_TRUE(testing::waitUntil([this] { return find("subscriptionCurrentPlanCard") != nullptr; }));
    // One call from opening and one from the retry; a third would mean that the click loaded
    // twice.
    EXPECT_EQ(fake->statusCalls, 2);

    // A status is already on the page by now, so this failure must set state().error yet leave the
    // plan card visible and the retry view hidden.
    fake->status = []() -> StoreSubscriptionStatus { throw std::runtime_error("down"); };
    testing::await(page->cubit()->load());
    EXPECT_TRUE(page->cubit()->state().error);
    EXPECT_TRUE(find("subscriptionCurrentPlanCard")->isVisible());
    EXPECT_FALSE(error->isVisible());
}

TEST_F(SubscriptionPageTest, TheCurrentPlanCardFollowsTierRenewalAndPastDue)
{
    // One row of input and the look expected from it. The first four fields shape the status, with
    // grace deciding whether graceUntil is set; the rest is what the page must show.
    struct Case {
        const char *tier;
        bool autoRenew;
        const char *status;
        bool grace;
        const char *title;
        QColor color;
        bool cancelButton;
        const char *periodKey;
        const char *bannerKey; // nullptr: no banner
    };
    // Basic has no cancel button even with autoRenew on, while Pro has one only when it is on. The
    // unknown tier enterprise falls back to its upper-cased name and to the colour of Basic. Past
    // due with a grace date uses the dated text, and without one the plain text.
    const Case cases[] = {
        {"basic", true, "active", false, "Basic", QColor(0x60, 0x7D, 0x8B), false, "subscription.renews_on", nullptr},
        {"pro", false, "active", false, "Pro", QColor(0x15, 0x65, 0xC0), false, "subscription.expires_on", nullptr},
        {"pro", true, "active", false, "Pro", QColor(0x15, 0x65, 0xC0), true, "subscription.renews_on", nullptr},
        {"premium", true, "past_due", true, "Premium", QColor(0x7B, 0x1F, 0xA2), true, "subscription.renews_on",
         "subscription.past_due_until"},
        {"enterprise", false, "past_due", false, "ENTERPRISE", QColor(0x60, 0x7D, 0x8B), false, "subscription.expires_on",
         "subscription.past_due"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tier);
        StoreSubscriptionStatus status = subscriptionStatus(c.tier, c.autoRenew, c.status);
        if (c.grace)
            status.graceUntil = QDateTime(QDate(2025, 4, 7), QTime(12, 0), Qt::UTC);
        // Captured by value, because the fake keeps this callable after the loop's own status has
        // gone out of scope.
        fake->status = [status] { return status; };
        open();
        EXPECT_EQ(find<QLabel>("subscriptionCurrentPlanTitle")->text(), QLatin1String(c.title));
        EXPECT_EQ(find("subscriptionCurrentPlanCard")->property("tierColor").value<QColor>(), c.color);
        EXPECT_EQ(find("subscriptionCancelRenewal") != nullptr, c.cancelButton);
        // The expected text goes through local time just as the page's does, so the check holds in
        // whatever time zone the machine uses.
        const QString date = fmt::shortDate(status.currentPeriodEnd->toLocalTime());
        EXPECT_EQ(find<QLabel>("subscriptionPeriodLine")->text(), t(c.periodKey, {{"date", date}}));
        auto *banner = find<QLabel>("subscriptionPastDueText");
        // Compares presence with expectation in both directions: a missing banner fails, and so
        // does one that should not be there.
        ASSERT_EQ(banner != nullptr, c.bannerKey != nullptr);
        if (banner) {
            const QString expected = c.grace ? t(c.bannerKey, {{"date", fmt::shortDate(status.graceUntil->toLocalTime())}})
                                             : t(c.bannerKey);
            EXPECT_EQ(banner->text(), expected);
            EXPECT_EQ(find("subscriptionPastDueBanner")->property("background").value<QColor>(), QColor(0xFF, 0xF3, 0xE0));
        }
        page.reset();
    }
}

TEST_F(SubscriptionPageTest, MetersWarnFromEightyPercentAndShowUnlimitedAndZeroLimits)
{
    // The used count and limit go into the products meter; share is the filled part of the bar
    // from 0 to 1.
    struct Case {
        qint64 used;
        std::optional<qint64> limit;
        QString text;
        QColor textColor;
        double share;
        std::optional<QColor> bar; // none: the theme's primary colour
    };
    // 40 of 50 is 0.8 and already warns in orange, while 39 of 50 is 0.78 and keeps the normal
    // text and the primary bar. No limit gives a green bar and the word for unlimited. A limit of
    // 0 must give a share of 0.0, not a division by zero. 1284 of 5000 is 0.2568 and shows the
    // digit grouping.
    const Case cases[] = {
        {40, 50, QStringLiteral("40 / 50"), QColor(0xEF, 0x6C, 0x00), 0.8, QColor(0xFF, 0x98, 0x00)},
        {39, 50, QStringLiteral("39 / 50"), QColor(0x21, 0x21, 0x21), 0.78, std::nullopt},
        {12, std::nullopt, QStringLiteral("12 / ") + t("subscription.unlimited"), QColor(0x21, 0x21, 0x21), 0.12,
         QColor(0x4C, 0xAF, 0x50)},
        {12, 0, QStringLiteral("12 / 0"), QColor(0x21, 0x21, 0x21), 0.0, QColor(0x4C, 0xAF, 0x50)},
        {1284, 5000, QStringLiteral("1,284 / 5,000"), QColor(0x21, 0x21, 0x21), 0.2568, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        StoreSubscriptionStatus status = subscriptionStatus("basic");
        status.usage.products = c.used;
        status.usage.productLimit = c.limit;
        fake->status = [status] { return status; };
        open();
        // The products meter is the first of the meters. value(0) gives null on an empty list,
        // which the assertion below catches, where plain indexing would go out of range.
        QWidget *meter = page->findChildren<QWidget *>(QStringLiteral("subscriptionUsageMeter")).value(0);
        ASSERT_TRUE(meter);
        auto *text = meter->findChild<QLabel *>(QStringLiteral("subscriptionMeterText"));
        EXPECT_EQ(text->text(), c.text);
        EXPECT_EQ(text->property("textColor").value<QColor>(), c.textColor);
        QWidget *bar = meter->findChild<QWidget *>(QStringLiteral("subscriptionMeterBar"));
        // The share is a computed double, so it is compared with a tolerance and not for equality.
        EXPECT_NEAR(bar->property("share").toDouble(), c.share, 1e-9);
        EXPECT_EQ(bar->property("barColor").value<QColor>(), c.bar.value_or(AppTheme::current().scheme().primary));
        page.reset();
    }
}

TEST_F(SubscriptionPageTest, PlanCardsMarkTheCurrentPlanAndPriceInCents)
{
    fake->status = [] { return subscriptionStatus("pro", true); };
    // Two plans join the catalogue's three: a second free one, and one priced above a thousand
    // dollars so that grouping shows, 120000 cents becoming $1,200.00.
    fake->plans = [] {
        QList<StorePlanDef> plans = testing::subscriptionCatalogue();
        plans.append(testing::subscriptionPlan("starter", "Starter", 0));
        plans.append(testing::subscriptionPlan("growth", "Growth", 120000));
        return plans;
    };
    open();
    ASSERT_EQ(planCards().size(), 5);
    // A border of 2 marks the current plan; other cards have 1.
    EXPECT_EQ(planCard("pro")->property("borderWidth").toInt(), 2);
    EXPECT_EQ(planCard("premium")->property("borderWidth").toInt(), 1);
    QPushButton *current = planButton("pro");
    EXPECT_EQ(current->text(), t("subscription.current_plan"));
    EXPECT_FALSE(current->isEnabled());
    // Free plans that are not current offer no button at all. The count of five cards above fits
    // with both cards being there, so null here means a missing button.
    EXPECT_FALSE(planButton("basic"));
    EXPECT_FALSE(planButton("starter"));
    // The badge sits on Pro and not on Premium.
    EXPECT_TRUE(planCard("pro")->findChild<QLabel *>(QStringLiteral("subscriptionPopular")));
    EXPECT_FALSE(planCard("premium")->findChild<QLabel *>(QStringLiteral("subscriptionPopular")));
    EXPECT_EQ(planCard("pro")->findChild<QLabel *>(QStringLiteral("subscriptionPlanPrice"))->text(), u"$29.00");
    EXPECT_EQ(planCard("pro")->findChild<QLabel *>(QStringLiteral("subscriptionPlanPer"))->text(), t("subscription.per_month"));
    EXPECT_EQ(planCard("growth")->findChild<QLabel *>(QStringLiteral("subscriptionPlanPrice"))->text(), u"$1,200.00");
    EXPECT_EQ(planCard("basic")->findChild<QLabel *>(QStringLiteral("subscriptionPlanPrice"))->text(), t("subscription.free"));
    EXPECT_EQ(planButton("premium")->text(), t("subscription.upgrade_to", {{"tier", QStringLiteral("Premium")}}));

    // A free plan that is current still shows the disabled current-plan button.
    page.reset();
    fake->status = [] { return subscriptionStatus("basic"); };
    open();
    EXPECT_FALSE(planButton("basic")->isEnabled());
    EXPECT_EQ(planButton("basic")->text(), t("subscription.current_plan"));
}

// Starts each test with the page open on Basic. The fake's answers depend on the upgrades it has
// recorded, so a reload after an upgrade behaves as if a service had stored the invoice.
class SubscriptionUpgradeTest : public SubscriptionPageTest {
protected:
    void SetUp() override
    {
        SubscriptionPageTest::SetUp();
        // Evaluated at each load: before an upgrade there is no pending invoice, and afterwards
        // the same invoice comes back inside the status.
        fake->status = [this] {
            StoreSubscriptionStatus s = subscriptionStatus("basic");
            if (!fake->upgrades.isEmpty()) {
                PlanInvoice pending = fake->invoice();
                s.pendingInvoice = pending;
            }
            return s;
        };
        // The yearly amount, 120000, differs on purpose of the check from the catalogue's 29000: a
        // sheet showing $1,200.00 must have read the invoice and not the plan. With no upgrade
        // recorded, value(0) gives an empty pair and the monthly 2900 applies. The tier stays pro
        // whichever plan was asked for.
        fake->invoice = [this] {
            PlanInvoice i;
            i.tier = QStringLiteral("pro");
            i.amountCents = fake->upgrades.value(0).second == u"year" ? 120000 : 2900;
            i.reference = QStringLiteral("ZV-INV-1041");
            return i;
        };
        // Comes last because opening the page already calls the status answer set above.
        open();
    }
    // Clicks the plan's button and waits for the sheet. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value, so the result is null if the sheet never came.
    BottomSheet *openUpgrade(const char *tier)
    {
        planButton(tier)->click();
        BottomSheet *sheet = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionUpgradeSheet")); }));
        return sheet;
    }
    // Continue on the sheet, then the one confirmation's own button.
    void upgradeConfirmed(const char *tier)
    {
        // Returns once the confirmation is accepted, not when the upgrade is done; callers wait
        // for the submitting state or the invoice sheet themselves.
        openUpgrade(tier)->findChild<QPushButton *>(QStringLiteral("subscriptionContinuePayment"))->click();
        EXPECT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
    }
};

TEST_F(SubscriptionUpgradeTest, TheChosenIntervalIsSentOnceAndADismissedSheetSendsNothing)
{
    BottomSheet *sheet = openUpgrade("pro");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionUpgradeTitle"))->text(),
              t("subscription.upgrade_to", {{"tier", QStringLiteral("Pro")}}));
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("subscriptionIntervalMonth"))->isChecked());
    sheet->reject();
    // Gives a request that was wrongly sent time to arrive before the list is checked for being
    // empty.
    testing::spinFor(50);
    EXPECT_TRUE(fake->upgrades.isEmpty());

    sheet = openUpgrade("pro");
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("subscriptionIntervalYear")), Qt::LeftButton);
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("subscriptionIntervalMonth"))->isChecked());
    auto *go = sheet->findChild<QPushButton *>(QStringLiteral("subscriptionContinuePayment"));
    // The second press must not lead to a second request; the count at the end of the test covers
    // this.
    go->click();
    go->click();
    // The one confirmation names the invoice; Keep-away (Cancel) sends nothing.
    QDialog *confirmation = testing::waitForConfirmation();
    ASSERT_TRUE(confirmation);
    // The catalogue's yearly 29000 cents read as $290.00, so the confirmation must follow the
    // interval chosen on the sheet and not the preselected month.
    EXPECT_EQ(testing::confirmationText(confirmation, "Amount"), QStringLiteral("$290.00 / ") + t("subscription.year"));
    EXPECT_EQ(testing::confirmationText(confirmation, "Message"),
              t("subscription.upgrade_confirm_body", {{"tier", QStringLiteral("Pro")}, {"amount", QStringLiteral("$290.00")}}));
    // Here the confirming button is the default, the reverse of the cancellation dialog, where
    // keeping the plan is.
    EXPECT_TRUE(testing::confirmationButton(confirmation, true)->isDefault());
    ASSERT_TRUE(testing::declineConfirmation(confirmation));
    testing::spinFor(50);
    EXPECT_TRUE(fake->upgrades.isEmpty());
    EXPECT_EQ(subscriptionTop<BottomSheet>("subscriptionInvoiceSheet"), nullptr);

    sheet = openUpgrade("pro");
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("subscriptionIntervalYear")), Qt::LeftButton);
    sheet->findChild<QPushButton *>(QStringLiteral("subscriptionContinuePayment"))->click();
    confirmation = testing::waitForConfirmation();
    ASSERT_TRUE(confirmation);
    QPushButton *request = testing::confirmationButton(confirmation, true);
    // Pressing twice must still record one upgrade, checked after a short wait that would let a
    // second one arrive.
    request->click();
    request->click();
    ASSERT_TRUE(testing::waitUntil([] { return subscriptionTop<BottomSheet>("subscriptionInvoiceSheet") != nullptr; }));
    testing::spinFor(50);
    // ASSERT, because the next line indexes the list. Each entry pairs the tier with the interval.
    ASSERT_EQ(fake->upgrades.size(), 1);
    EXPECT_EQ(fake->upgrades[0], std::make_pair(QStringLiteral("pro"), QStringLiteral("year")));
}

TEST_F(SubscriptionUpgradeTest, WhileSubmittingTheButtonSpinsAndASecondPressSendsNothing)
{
    // Keeps the fake's upgrade unanswered, so the submitting state lasts long enough to be looked
    // at.
    fake->holdUpgrade = true;
    upgradeConfirmed("premium");
    ASSERT_TRUE(testing::waitUntil([this] { return page->cubit()->state().isSubmitting; }));
    QPushButton *button = planButton("premium");
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_TRUE(button->findChild<QWidget *>(QStringLiteral("subscriptionButtonSpinner")));
    // A click on a disabled button does nothing, so this line covers the widget only. The direct
    // call after it goes past the button and shows that the cubit itself refuses a second upgrade
    // while one is running.
    button->click();
    testing::await(page->cubit()->requestUpgrade(QStringLiteral("premium"), QStringLiteral("month")));
    EXPECT_EQ(fake->upgrades.size(), 1);
    // No interval was touched on the sheet, so the preselected month is what was sent.
    EXPECT_EQ(fake->upgrades[0].second, u"month");
    fake->holdUpgrade = false;
    ASSERT_TRUE(testing::waitUntil([this] { return !page->cubit()->state().isSubmitting; }));
    EXPECT_TRUE(planButton("premium")->isEnabled());
}

TEST_F(SubscriptionUpgradeTest, TheInvoiceSheetOpensOnceAndAgainFromThePendingCard)
{
    upgradeConfirmed("pro");
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionInvoiceSheet")); }));
    testing::spinFor(50);
    // The cubit may publish further states after the invoice is made, and none of them may open a
    // second sheet.
    EXPECT_EQ(subscriptionOpenSheets("subscriptionInvoiceSheet"), 1);
    // Without a choice of interval the fake bills 2900 cents, shown as $29.00. The tier is
    // upper-cased in this text.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionInvoiceBody"))->text(),
              t("subscription.invoice_body", {{"amount", QStringLiteral("$29.00")}, {"tier", QStringLiteral("PRO")}}));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionReference"))->text(), u"ZV-INV-1041");
    // The copy icon and every text read on what lies under them.
    const QList<testing::ReadabilityFinding> hard = testing::lowContrastTexts(sheet);
    EXPECT_TRUE(hard.isEmpty()) << ::testing::PrintToString(hard);
    auto *copy = sheet->findChild<QPushButton *>(QStringLiteral("subscriptionCopyReference"));
    // The button's rectangle is mapped into the sheet's coordinates, because the contrast is
    // measured on the painted sheet.
    EXPECT_GE(testing::paintedContrast(sheet, QRect(copy->mapTo(sheet, QPoint()), copy->size()), QStringLiteral("copy")).ratio, 4.5);
    // Cleared first, so text left from earlier cannot satisfy the check after the click.
    QGuiApplication::clipboard()->clear();
    sheet->findChild<QPushButton *>(QStringLiteral("subscriptionCopyReference"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ZV-INV-1041");
    SnackBar *snack = SnackBar::current(sheet);
    ASSERT_TRUE(snack);
    EXPECT_EQ(snack->text(), t("subscription.reference_copied"));
    EXPECT_EQ(snack->durationMs(), 4000);
    sheet->findChild<QPushButton *>(QStringLiteral("subscriptionGotIt"))->click();
    ASSERT_TRUE(testing::waitUntil([] { return subscriptionOpenSheets("subscriptionInvoiceSheet") == 0; }));
    // Closing the sheet must clear the new invoice from the state. The card used next therefore
    // works from the status's pending invoice instead.
    EXPECT_FALSE(page->cubit()->state().justCreatedInvoice);

    auto *pending = find<QPushButton>("subscriptionPendingInvoiceCard");
    ASSERT_TRUE(pending);
    EXPECT_EQ(find<QLabel>("subscriptionPendingInvoiceTitle")->text(),
              t("subscription.pending_invoice", {{"tier", QStringLiteral("PRO")}}));
    pending->click();
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionInvoiceSheet")); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionReference"))->text(), u"ZV-INV-1041");
}

TEST_F(SubscriptionUpgradeTest, ASecondUpgradeToAPlanWithAPendingInvoiceShowsThatInvoiceAndSendsNothing)
{
    upgradeConfirmed("pro");
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionInvoiceSheet")); }));
    sheet->findChild<QPushButton *>(QStringLiteral("subscriptionGotIt"))->click();
    ASSERT_TRUE(testing::waitUntil([] { return subscriptionOpenSheets("subscriptionInvoiceSheet") == 0; }));
    // The shortcut depends on the pending invoice being in the loaded status, so the card must be
    // visible before Pro is pressed again.
    ASSERT_TRUE(testing::waitUntil([this] { return find<QPushButton>("subscriptionPendingInvoiceCard") != nullptr; }));

    planButton("pro")->click();
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionInvoiceSheet")); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionReference"))->text(), u"ZV-INV-1041");
    // The press leads straight to the existing invoice and skips the interval choice; the count
    // below stays at the first upgrade.
    EXPECT_EQ(subscriptionTop<BottomSheet>("subscriptionUpgradeSheet"), nullptr);
    testing::spinFor(50);
    EXPECT_EQ(fake->upgrades.size(), 1);
}

TEST_F(SubscriptionUpgradeTest, AnInvoiceMadeIsShownWhenOnlyTheStatusReloadFails)
{
    // Swapped after the fixture opened the page, so a status is already loaded and only the reload
    // that follows the upgrade fails.
    fake->status = []() -> StoreSubscriptionStatus { throw std::runtime_error("down"); };
    // Asks the cubit directly, without sheet or confirmation; the page must still open the invoice
    // sheet from the state change alone.
    testing::await(page->cubit()->requestUpgrade(QStringLiteral("pro"), QStringLiteral("year")));
    BottomSheet *sheet = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (sheet = subscriptionTop<BottomSheet>("subscriptionInvoiceSheet")); }));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("subscriptionInvoiceBody"))->text(),
              t("subscription.invoice_body", {{"amount", QStringLiteral("$1,200.00")}, {"tier", QStringLiteral("PRO")}}));
    // Both outcomes stand side by side: the invoice is shown, and the failed reload is reported as
    // an error without taking the plan card away.
    EXPECT_EQ(page->cubit()->state().error, u"Something went wrong. Please try again.");
    EXPECT_TRUE(find("subscriptionCurrentPlanCard")->isVisible());
}

TEST_F(SubscriptionPageTest, ConfirmingTheCancellationTurnsRenewalOff)
{
    fake->status = [] { return subscriptionStatus("pro", true); };
    // fake->status goes on reporting renewal as on, so the expiry line at the end has to come from
    // the cancellation's own answer.
    fake->cancelled = [] { return subscriptionStatus("pro", false); };
    open();
    // Each call presses the page's button again, since a declined dialog is finished and cannot be
    // reused.
    auto openDialog = [this] {
        find<QPushButton>("subscriptionCancelRenewal")->click();
        QDialog *dialog = nullptr;
        EXPECT_TRUE((dialog = testing::waitForConfirmation()));
        return dialog;
    };
    // Keep plan is the default: Return keeps the renewal, and so does the button.
    QDialog *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(testing::confirmationText(dialog, "Title"), t("subscription.cancel_title"));
    EXPECT_EQ(testing::confirmationButton(dialog, false)->text(), t("subscription.keep_plan"));
    EXPECT_TRUE(testing::confirmationButton(dialog, false)->isDefault());
    ASSERT_TRUE(testing::declineConfirmation(dialog, true));
    ASSERT_TRUE(testing::declineConfirmation(openDialog()));
    testing::spinFor(50);
    EXPECT_EQ(fake->cancelCalls, 0);
    dialog = openDialog();
    // Two presses on the confirming button; the wait below requires exactly one cancellation and a
    // finished submit.
    testing::confirmationButton(dialog, true)->click();
    testing::confirmationButton(dialog, true)->click();
    ASSERT_TRUE(testing::waitUntil([this] { return fake->cancelCalls == 1 && !page->cubit()->state().isSubmitting; }));
    const QString date = subscriptionDate(*subscriptionStatus("pro").currentPeriodEnd, QStringLiteral("dd MMM yyyy"));
    // With renewal off, the same date moves from the renewing text to the expiring one, and the
    // cancel button disappears.
    EXPECT_EQ(find<QLabel>("subscriptionPeriodLine")->text(), t("subscription.expires_on", {{"date", date}}));
    EXPECT_FALSE(find("subscriptionCancelRenewal"));
}

TEST(SubscriptionLook, DatesShowTheLocalDayAndMoneyIsGrouped)
{
    const QTimeZone phnomPenh("Asia/Phnom_Penh");
    ASSERT_TRUE(phnomPenh.isValid());
    // 17:00 UTC on 31 March is midnight on 1 April in Phnom Penh, seven hours ahead, so the day
    // changes with the zone while the moment stays the same.
    const auto end = json::parseIsoAsWritten(QStringLiteral("2025-03-31T17:00:00Z"));
    ASSERT_TRUE(end);
    // A default-constructed QLocale copies the current default, kept here for the last line. The
    // default is process-wide and would otherwise leak into later tests. The ASSERTs all stand
    // before the change, so none can return with it still in force.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(subscriptionDate(*end, QStringLiteral("dd MMM yyyy"), phnomPenh), u"01 Apr 2025");
    EXPECT_EQ(subscriptionDate(*end, QStringLiteral("dd MMM"), QTimeZone::utc()), u"31 Mar");
    EXPECT_EQ(subscriptionMoney(2900), u"$29.00");
    EXPECT_EQ(subscriptionMoney(120000), u"$1,200.00");
    // The formatter writes zero as an amount; the word for free on a plan card is the card's own
    // choice.
    EXPECT_EQ(subscriptionMoney(0), u"$0.00");
    QLocale::setDefault(before);
}

} // namespace
} // namespace zv
