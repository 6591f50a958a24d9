/*
 * Walks through the promotions pages at a wide and a narrow window size and saves a picture at
 * each stop, with real repositories talking to a service that has demo routes. SetUp skips the
 * test unless ZV_SCREENSHOT_DIR is set; otherwise it starts the service, runs the base fixture and
 * builds the repositories on one client. The test is one long path, so a dialog has to be closed
 * and a wizard popped before the next step can work. Data arrives asynchronously, which is why
 * waits on the shown state stand before clicks and pictures.
 */
#include "core/network/api_client.h"
#include "feature/promotion/data/repositories/promotion_repository_impl.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/inventory/presentation/widgets/product_picker_widget.h"
#include "feature/product/data/repositories/product_repository_impl.h"
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/widgets/flash_sale_card.h"
#include "feature/promotion/presentation/widgets/flash_sale_sheets.h"
#include "feature/promotion/presentation/pages/promotions_page.h"
#include "feature/promotion/presentation/widgets/coupon_card.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_tab.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "../../promotion_page_fixture.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "shared/widgets/custom_text_field.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

// Looks only at visible top-level widgets, since a dialog that was closed may exist a while longer
// under the same name. Null means it is not shown yet, so waitUntil can poll this.
QDialog *promotionShotDialog(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->objectName() == name && d->isVisible())
            return d;
    return nullptr;
}

// Pictures of the promotions page over the stand-in's demo coupons (only with ZV_SCREENSHOT_DIR set).
class PromotionScreenshots : public testing::PromotionPageFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so the service is not started and the test body
        // does not run.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // Installed before the start, so the running service is never without its demo routes.
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        PromotionPageFixture::SetUp();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        auto client = std::make_shared<ApiClient>(auth, settings);
        standInRepo = std::make_shared<PromotionRepositoryImpl>(client);
        standInProducts = std::make_shared<ProductRepositoryImpl>(client);
        // Both rights are granted because the test opens actions of the coupon section and of the
        // flash sale section.
        signIn({{QStringLiteral("coupon"), QStringLiteral("manage")}, {QStringLiteral("flash_sale"), QStringLiteral("manage")}});
    }
    // Takes the base fixture's services and replaces the two repositories with those over the demo
    // service, and the clock with the real one. The pages pushed below need these and not the
    // plain services().
    PromotionPageServices standInServices()
    {
        PromotionPageServices s = services();
        s.repository = standInRepo;
        s.products = standInProducts;
        s.now = [] { return QDateTime::currentDateTime(); };
        return s;
    }
    void shoot(QWidget *what, const QString &name)
    {
        // Gives layout, repaints and animations 400 ms to settle before the picture is taken.
        testing::spinFor(400);
        // An empty result counts as a failure, but EXPECT lets the walk go on to the remaining
        // pictures.
        EXPECT_FALSE(testing::saveScreenshot(what, name).isEmpty());
    }
    // Rejects the dialogs instead of accepting them, so closing a confirmation does not carry out
    // its action. The wait afterwards lets the closing finish before the next click on the page.
    void closeDialogs()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
                d->reject();
        testing::spinFor(300);
    }

    testing::FakeService service;
    std::shared_ptr<PromotionRepositoryImpl> standInRepo;
    std::shared_ptr<ProductRepositoryImpl> standInProducts;
};

TEST_F(PromotionScreenshots, PageSheetsDialogsAndWizard)
{
    // The two widths fall on either side of the layout limits used below: 480 is under 600 and
    // gives the list names, 1366 is over 950 and gives dialogs in place of bottom sheets.
    for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        host.resize(size);
        auto *page = push(new PromotionsPage(standInServices()));
        // The cards appear once the repository has answered, and the calls to first() below need
        // at least one.
        ASSERT_TRUE(testing::waitUntil([&] { return !page->couponTab()->cardsView()->cards().isEmpty(); }));
        shoot(&host, (size.width() < 600 ? QStringLiteral("promotions_list") : QStringLiteral("promotions_grid")) + suffix);
        page->couponTab()->cardsView()->verticalScrollBar()->setValue(400);
        shoot(&host, QStringLiteral("promotions_collapsed") + suffix);
        // Scrolled back to the top after the collapsed picture, so the first card is in view for
        // the click.
        page->couponTab()->cardsView()->verticalScrollBar()->setValue(0);

        // Clicks at a point near the card's top left; without one, QTest would click the centre.
        QTest::mouseClick(page->couponTab()->cardsView()->cards().first(), Qt::LeftButton, {}, QPoint(60, 60));
        const QString analytics = size.width() >= 950 ? QStringLiteral("couponAnalyticsDialog") : QStringLiteral("couponAnalyticsBottomSheet");
        QDialog *dialog = nullptr;
        // The assignment inside the condition is meant: it keeps the dialog that ended the wait
        // for the picture that follows.
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = promotionShotDialog(analytics)); }));
        shoot(size.width() >= 950 ? static_cast<QWidget *>(dialog) : dialog->window(), QStringLiteral("coupon_analytics") + suffix);
        closeDialogs();

        page->couponTab()->findChild<QToolButton *>(QStringLiteral("couponBulkButton"))->click();
        const QString bulk = size.width() >= 950 ? QStringLiteral("couponBulkDialog") : QStringLiteral("couponBulkBottomSheet");
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = promotionShotDialog(bulk)); }));
        shoot(dialog, QStringLiteral("coupon_bulk") + suffix);
        closeDialogs();

        QTest::mouseClick(page->couponTab()->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("couponPause")),
                          Qt::LeftButton);
        // Only the question is pictured; closeDialogs then rejects it.
        ASSERT_TRUE(testing::waitUntil([&] { return (dialog = promotionShotDialog(QStringLiteral("confirmAction"))); }));
        shoot(dialog, QStringLiteral("coupon_pause_dialog") + suffix);
        closeDialogs();

        page->setSection(1);
        ASSERT_TRUE(testing::waitUntil([&] { return page->flashSaleTab()->shownView() == u"list"; }));
        for (int tab = 0; tab < 3; ++tab) {
            page->flashSaleTab()->findChild<QTabBar *>(QStringLiteral("flashSaleTabs"))->setCurrentIndex(tab);
            shoot(&host, QStringLiteral("flash_sales_tab%1").arg(tab) + suffix);
        }
        FlashSaleTab *sales = page->flashSaleTab();
        // The loop above ends on tab 2, so tab 1 is selected again before the boost button is
        // looked up on its first card.
        sales->findChild<QTabBar *>(QStringLiteral("flashSaleTabs"))->setCurrentIndex(1);
        QDialog *sheet = nullptr;
        QTest::mouseClick(sales->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleBoost")), Qt::LeftButton);
        const QString boost = size.width() >= 950 ? QStringLiteral("flashSaleBoostDialog") : QStringLiteral("flashSaleBoostBottomSheet");
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = promotionShotDialog(boost)); }));
        shoot(size.width() >= 950 ? static_cast<QWidget *>(sheet) : sheet->window(), QStringLiteral("flash_sale_boost") + suffix);
        closeDialogs();
        QTest::mouseClick(sales->cardsView()->cards().first()->findChild<QPushButton *>(QStringLiteral("flashSaleAnalytics")),
                          Qt::LeftButton);
        // This one is looked up as a bottom sheet at both sizes, unlike the boost and coupon
        // dialogs.
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = promotionShotDialog(QStringLiteral("flashSaleAnalyticsBottomSheet"))); }));
        auto *loader = sheet->findChild<FlashSaleAnalyticsLoaderSheet *>();
        // The sheet opens before its data is there; waiting for the figures view keeps a loading
        // state out of the picture.
        ASSERT_TRUE(testing::waitUntil([&] { return loader->shownView() == u"figures"; }));
        shoot(sheet, QStringLiteral("flash_sale_analytics") + suffix);
        closeDialogs();

        auto *flashWizard = push(new FlashSaleWizardPage(page->flashSaleCubit(), std::nullopt, standInServices()));
        // Pressed with nothing filled in, for the picture of the first banner. The second press
        // comes after a product is chosen but before a price, for the price banner.
        flashWizard->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"))->click();
        shoot(&host, QStringLiteral("flash_sale_wizard_step1_banner") + suffix);
        auto *picker = flashWizard->findChild<ProductPickerWidget *>(QStringLiteral("flashSaleProductPicker"));
        picker->setProductId(QStringLiteral("p-iced-coffee"));
        // Setting the id only starts the lookup; the product itself is known later, and the next
        // press relies on it.
        ASSERT_TRUE(testing::waitUntil([&] { return picker->selectedProduct().has_value(); }));
        flashWizard->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"))->click();
        shoot(&host, QStringLiteral("flash_sale_wizard_step1_price_banner") + suffix);
        // The names belong to the CustomTextField wrappers, so the text has to go into the line
        // edit that editor() returns.
        for (const auto &[name, text] : {std::pair{"flashSaleWizardPrice", "1.05"}, std::pair{"flashSaleWizardDiscount", "30"},
                                          std::pair{"flashSaleWizardQuantity", "50"}})
            qobject_cast<QLineEdit *>(flashWizard->findChild<CustomTextField *>(QLatin1String(name))->editor())->setText(QLatin1String(text));
        shoot(&host, QStringLiteral("flash_sale_wizard_step1") + suffix);
        flashWizard->findChild<QPushButton *>(QStringLiteral("flashSaleWizardNext"))->click();
        flashWizard->findChild<QPushButton *>(QStringLiteral("flashSaleChip_4h"))->click();
        shoot(&host, QStringLiteral("flash_sale_wizard_step2") + suffix);
        navigator->pop();
        page->setSection(0);

        // An existing coupon opens the wizard for editing; std::nullopt further down opens it for
        // a new one.
        auto *wizard = push(new CouponWizardPage(page->couponCubit(), page->couponTab()->cachedCoupons().first(), standInServices()));
        (void)wizard;
        shoot(&host, QStringLiteral("coupon_wizard_edit") + suffix);
        navigator->pop();
        auto *create = push(new CouponWizardPage(page->couponCubit(), std::nullopt, standInServices()));
        // Submits the new form untouched, to picture it after its checks have run.
        create->findChild<QPushButton *>(QStringLiteral("couponWizardSubmit"))->click();
        shoot(&host, QStringLiteral("coupon_wizard_checked") + suffix);
        navigator->pop();
        // The pop before this one left the wizard; this one leaves the promotions page, so the
        // next size starts with a fresh page.
        navigator->pop();
        testing::spinFor(200);
    }
}

} // namespace
} // namespace zv
