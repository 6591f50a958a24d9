/*
 * Renders the subscription page over a fake repository at two window sizes and saves a picture of
 * each state. A test assigns fake->status and then calls open(), which builds a new page whose
 * cubit loads from that fake. The plan and invoice answers are set once in SetUp. The upgrade flow
 * is then clicked through for real: plan button, interval, confirmation, invoice sheet. Assertions
 * cover only that the widgets appear and that each picture was saved; how it looks is left to the
 * reader.
 */
#include "../../subscription_fixture.h"

#include "feature/subscription/presentation/cubit/subscription_cubit.h"
#include "feature/subscription/presentation/pages/subscription_page.h"
#include "shared/widgets/bottom_sheet.h"
#include "support/confirm_answer.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QPushButton>

namespace zv {
namespace {

// Pictures of the subscription page (only with ZV_SCREENSHOT_DIR set).
class SubscriptionScreenshots : public ::testing::Test {
protected:
    void SetUp() override
    {
        // True for an unset variable as well as an empty one. GTEST_SKIP returns from SetUp and
        // the test body does not run, so the fake needs no answers in that case.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        Translator::instance().load();
        fake->plans = [] {
            return QList<StorePlanDef>{
                testing::subscriptionPlan("basic", "Basic", 0, 0, {QStringLiteral("Up to 50 products"), QStringLiteral("Basic analytics")}),
                testing::subscriptionPlan("pro", "Pro", 2900, 29000,
                                          {QStringLiteral("Up to 500 products"), QStringLiteral("ផលិតផលរហូតដល់ ៥០០ និងការជូនដំណឹង ១០០០ ក្នុងមួយខែ"),
                                           QStringLiteral("3 store banners")}),
                testing::subscriptionPlan("premium", "Premium", 7900, 79000,
                                          {QStringLiteral("Unlimited products and notifications"), QStringLiteral("Featured store placement")})};
        };
        // The amount is the yearly Pro price, 29000 cents, so the test has to pick the year
        // interval for both sheets to show the same sum.
        fake->invoice = [] {
            PlanInvoice i;
            i.tier = QStringLiteral("pro");
            i.amountCents = 29000;
            i.reference = QStringLiteral("ZV-INV-1041");
            return i;
        };
    }
    // Derives the whole answer from tier and state. Basic gets no period end and no notification
    // limit, and sits at 45 of 50 products; the other tiers get 212 of 500. The grace date is set
    // only for past_due, one week after the period end.
    static StoreSubscriptionStatus status(const char *tier, const char *state, bool renew)
    {
        StoreSubscriptionStatus s;
        s.tier = QLatin1String(tier);
        s.status = QLatin1String(state);
        s.autoRenew = renew;
        if (QLatin1String(tier) != u"basic")
            s.currentPeriodEnd = QDateTime(QDate(2026, 1, 15), QTime(9, 0), Qt::UTC);
        if (QLatin1String(state) == u"past_due")
            s.graceUntil = QDateTime(QDate(2026, 1, 22), QTime(9, 0), Qt::UTC);
        s.usage.products = QLatin1String(tier) == u"basic" ? 45 : 212;
        s.usage.productLimit = QLatin1String(tier) == u"basic" ? 50 : 500;
        s.usage.followerNotifications = 12;
        if (QLatin1String(tier) != u"basic")
            s.usage.followerNotificationLimit = 1000;
        return s;
    }
    // Set fake->status first, because the new page loads from it. The returned pointer belongs to
    // the fixture and dies at the next open() or page.reset(). The wait needs a loaded status, so
    // a throwing fake would fail here.
    SubscriptionPage *open(const QSize &size)
    {
        page = std::make_unique<SubscriptionPage>(fake);
        page->resize(size);
        page->show();
        EXPECT_TRUE(testing::waitUntil([this] { return page->cubit()->state().status.has_value(); }));
        testing::spinFor(100);
        return page.get();
    }
    // Sheets are looked up among the top-level windows, and hidden ones are passed over. Null
    // means not there yet, which lets the call serve as a wait condition.
    static BottomSheet *sheetNamed(const char *name)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<BottomSheet *>(w); s && s->isVisible() && s->objectName() == QLatin1String(name))
                return s;
        return nullptr;
    }

    std::shared_ptr<testing::FakeSubscriptionRepository> fake = std::make_shared<testing::FakeSubscriptionRepository>();
    std::unique_ptr<SubscriptionPage> page;
};

TEST_F(SubscriptionScreenshots, PlansPastDueAndBothSheets)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        fake->status = [] { return status("basic", "active", true); };
        EXPECT_FALSE(testing::saveScreenshot(open(size), QStringLiteral("subscription_basic") + suffix).isEmpty());
        fake->status = [] { return status("pro", "active", true); };
        EXPECT_FALSE(testing::saveScreenshot(open(size), QStringLiteral("subscription_pro_renewing") + suffix).isEmpty());
        fake->status = [] { return status("premium", "past_due", false); };
        EXPECT_FALSE(testing::saveScreenshot(open(size), QStringLiteral("subscription_past_due") + suffix).isEmpty());

        // Pro must not be the current plan here, since the current plan's button is disabled and
        // could not open the upgrade sheet.
        fake->status = [] { return status("basic", "active", true); };
        open(size);
        for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("subscriptionPlanCard")))
            if (card->property("tier").toString() == u"pro")
                card->findChild<QPushButton *>(QStringLiteral("subscriptionPlanAction"))->click();
        BottomSheet *sheet = nullptr;
        // The condition both stores the sheet and tests it, so the pointer is set once the wait
        // succeeds. ASSERT stops the test before a null sheet is used.
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = sheetNamed("subscriptionUpgradeSheet")); }));
        sheet->findChild<QPushButton *>(QStringLiteral("subscriptionIntervalYear"))->click();
        testing::spinFor(300);
        EXPECT_FALSE(testing::saveScreenshotWithPopup(page.get(), sheet, QStringLiteral("subscription_upgrade_sheet") + suffix).isEmpty());
        sheet->findChild<QPushButton *>(QStringLiteral("subscriptionContinuePayment"))->click();
        // Continue only opens a confirmation; the request goes out, and the invoice sheet follows,
        // after it is accepted.
        ASSERT_TRUE(testing::acceptConfirmation(testing::waitForConfirmation()));
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = sheetNamed("subscriptionInvoiceSheet")); }));
        testing::spinFor(300);
        EXPECT_FALSE(testing::saveScreenshotWithPopup(page.get(), sheet, QStringLiteral("subscription_invoice_sheet") + suffix).isEmpty());
        // The sheet is closed before its page goes, so the next size cannot find this one by name.
        sheet->reject();
        page.reset();
    }
}

} // namespace
} // namespace zv
