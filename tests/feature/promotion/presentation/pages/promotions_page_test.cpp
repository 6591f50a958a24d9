/*
 * Checks the promotions page as a signed-in user meets it: which lists it asks for, which add
 * button it offers, what its badges count and how its texts follow the language. The tests set the
 * rights and the scripted answers before the page is pushed, because opening it starts the loads,
 * then wait on a view, a badge or the repository's call log before comparing. The log keeps calls
 * in order, so a test can note its length before an action and read only what came after. The last
 * fixture puts the real repository over a local service that holds its answers, which lets the
 * test choose the order in which they land.
 */
#include "core/network/api_client.h"
#include "feature/promotion/data/repositories/promotion_repository_impl.h"
#include "feature/promotion/presentation/bloc/coupon/coupon_cubit.h"
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_cubit.h"
#include "feature/promotion/presentation/pages/coupon_wizard_page.h"
#include "feature/promotion/presentation/pages/flash_sale_wizard_page.h"
#include "feature/promotion/presentation/pages/promotions_page.h"
#include "feature/promotion/presentation/widgets/coupon_cards_view.h"
#include "feature/promotion/presentation/widgets/coupon_tab.h"
#include "feature/promotion/presentation/widgets/flash_sale_tab.h"
#include "feature/promotion/presentation/widgets/promotion_format.h"
#include "shared/widgets/permission_guard.h"
#include "../../promotion_page_fixture.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/language_switch.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace zv {
namespace {

// Call open() first in each test: the two lookup helpers read through the page pointer that it
// sets.
class PromotionsPageTest : public testing::PromotionPageFixture {
protected:
    PromotionsPage *open()
    {
        return page = push(new PromotionsPage(services()));
    }
    // There is one guard for each resource, told apart by the end of its object name. A guard that
    // cannot be found counts as not shown. isVisible() also needs every ancestor to be visible, so
    // a guard with the right pair still answers false while something around it is hidden.
    bool addShown(const char *resource)
    {
        auto *guard = page->findChild<PermissionGuard *>(QStringLiteral("promotionsAddGuard_") + QLatin1String(resource));
        return guard && guard->isVisible();
    }
    // Takes the badge's name without its "_count" ending. The label is used unchecked, so a
    // misspelt name crashes the test instead of failing it.
    QString badge(const char *name) { return page->findChild<QLabel *>(QLatin1String(name) + QStringLiteral("_count"))->text(); }

    PromotionsPage *page = nullptr;
};

TEST_F(PromotionsPageTest, OpeningLoadsBothListsAndAnUnsavedWizardReloadsTheCoupons)
{
    signInManager();
    repo->onCoupons = [](int) { return testing::promotionCoupons(3, 1); };
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(u"getFlashSales 1"); }));
    // The first two log entries are compared as a list, so their order counts too: coupons first,
    // then flash sales.
    EXPECT_EQ(repo->calls.mid(0, 2), (QStringList{QStringLiteral("getCoupons 1"), QStringLiteral("getFlashSales 1")}));
    ASSERT_TRUE(testing::waitUntil([&] { return page->couponTab()->shownView() == u"list"; }));
    EXPECT_EQ(page->section(), 0);

    // The length is taken once the list shows, so both opening loads lie before it and whatever
    // follows belongs to the wizard's visit.
    const qsizetype before = repo->calls.size();
    page->findChild<QPushButton *>(QStringLiteral("promotionsAddButton"))->click();
    CouponWizardPage *wizard = nullptr;
    // The lambda assigns wizard on every try, which leaves the pointer set once the wait succeeds.
    // A wizard that exists but is not yet on screen does not end the wait.
    ASSERT_TRUE(testing::waitUntil([&] { return (wizard = host.findChild<CouponWizardPage *>()) && wizard->isVisible(); }));
    EXPECT_EQ(wizard->cubit(), page->couponCubit().get()) << "the page's holder goes with the wizard";
    EXPECT_FALSE(wizard->isEditMode());
    QPointer<CouponWizardPage> alive(wizard);
    navigator->pop();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.size() > before; }));
    // Exactly one entry may follow: leaving the coupon wizard asks for page 1 of the coupons again
    // and leaves the flash sales alone, even though nothing was saved.
    EXPECT_EQ(repo->calls.mid(before), QStringList{QStringLiteral("getCoupons 1")});
}

TEST_F(PromotionsPageTest, TheHeaderFadesItsPartsAsItCloses)
{
    signInManager();
    open();
    // The stats figures lie on a straight line from 0 at 0.05 to 1 at 0.8: (0.5 - 0.05) / 0.75 =
    // 0.6 and (0.15 - 0.05) / 0.75 = 0.133. The title's 0.538 fits (0.5 - 0.15) / 0.65, so at 0.15
    // the title is gone while the stats still show faintly.
    const struct {
        double t, title, stats;
    } cases[] = {{1, 1, 1}, {0.5, 0.538, 0.6}, {0.15, 0, 0.133}, {0, 0, 0}};
    for (const auto &c : cases) {
        page->setHeaderExpansion(c.t);
        // The expected figures are rounded to three decimals, so the tolerance has to cover the
        // rounding: 0.35 / 0.65 is 0.53846, which is 0.00046 away from 0.538.
        EXPECT_NEAR(page->headerOpacity().title, c.title, 0.001) << c.t;
        EXPECT_NEAR(page->headerOpacity().stats, c.stats, 0.001) << c.t;
    }
}

TEST_F(PromotionsPageTest, TheAddButtonFollowsTheSectionAndItsPair)
{
    // Only the coupon pair is granted. In section 1 the coupon button goes because its section is
    // not the one shown, and the flash sale button stays away because its pair is missing.
    signIn({{QStringLiteral("coupon"), QStringLiteral("manage")}});
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return addShown("coupon"); }));
    page->setSection(1);
    EXPECT_FALSE(addShown("coupon"));
    EXPECT_FALSE(addShown("flash_sale"));
    page->setSection(0);
    EXPECT_TRUE(addShown("coupon"));
}

TEST_F(PromotionsPageTest, TheFlashSaleAddOpensTheWizardAndItsCloseReloadsTheSales)
{
    signIn({{QStringLiteral("flash_sale"), QStringLiteral("manage")}});
    open();
    page->setSection(1);
    ASSERT_TRUE(testing::waitUntil([&] { return addShown("flash_sale"); }));
    EXPECT_FALSE(addShown("coupon"));
    // The opening load of the flash sales must be in the log before its length is taken below, or
    // it could pass for the reload that closing the wizard causes.
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.contains(u"getFlashSales 1"); }));
    auto *guard = page->findChild<PermissionGuard *>(QStringLiteral("promotionsAddGuard_flash_sale"));
    // The button is looked up inside the flash sale guard, so the click cannot land on a button of
    // the same name elsewhere on the page.
    guard->findChild<QPushButton *>(QStringLiteral("promotionsAddButton"))->click();
    FlashSaleWizardPage *wizard = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (wizard = host.findChild<FlashSaleWizardPage *>()) && wizard->isVisible(); }));
    EXPECT_FALSE(wizard->isEditMode());
    const qsizetype before = repo->calls.size();
    navigator->pop();
    ASSERT_TRUE(testing::waitUntil([&] { return repo->calls.size() > before; }));
    EXPECT_EQ(repo->calls.mid(before), QStringList{QStringLiteral("getFlashSales 1")});
}

TEST_F(PromotionsPageTest, WithoutThePairThereIsNoAddButton)
{
    signIn({{QStringLiteral("flash_sale"), QStringLiteral("manage")}});
    open();
    // An absence gives no event to wait for, so the event loop runs for a moment to give a wrongly
    // shown button the chance to appear.
    testing::spinFor(50);
    EXPECT_FALSE(addShown("coupon"));
}

TEST_F(PromotionsPageTest, BadgesCountTheLoadedPagesAndRebuildOnlyOnAChange)
{
    signInManager();
    // Of 20 active coupons those at 0, 4, 8, 12 and 16 start in three days, which makes 5 upcoming
    // and leaves 15 active. Every page after the first is empty. The lambda's int parameter hides
    // the fixture's page pointer.
    repo->onCoupons = [this](int page) {
        QList<Coupon> out = testing::promotionCoupons(20, 0);
        for (qsizetype i = 0; i < out.size(); ++i)
            if (i % 4 == 0)
                out[i].startAt = now.addDays(3);
        return page == 1 ? out : QList<Coupon>();
    };
    repo->onFlashSales = [](int) {
        return QList<FlashSale>{testing::flashSaleNamed(QStringLiteral("f1")),
                                testing::flashSaleNamed(QStringLiteral("f2"), FlashSaleStatus::scheduled)};
    };
    open();
    // The flash sales are the second list asked for, so the test waits on a badge of theirs and
    // then reads the others directly. One of the two sales is scheduled and counts as upcoming.
    ASSERT_TRUE(testing::waitUntil([&] { return badge("promotion_stats_flash_sales_upcoming") == u"1"; }));
    EXPECT_EQ(badge("promotion_stats_coupons_active"), u"15");
    EXPECT_EQ(badge("promotion_stats_coupons_upcoming"), u"5");
    EXPECT_EQ(badge("promotion_stats_flash_sales_active"), u"1");
    // Resuming c1, which is active and already started, leaves the counts at 15 and 5. The
    // repository call still happens, so the unchanged rebuild count shows that the badges compare
    // figures before rebuilding.
    const int rebuilds = page->statsRebuilds();
    testing::await(page->couponCubit()->resumeCoupon(QStringLiteral("c1")));
    EXPECT_EQ(page->statsRebuilds(), rebuilds) << "the same pairs rebuild nothing";
}

// A new coupon pushes the oldest off page 1: the badge counts the pages loaded, the new one in.
TEST_F(PromotionsPageTest, ANewCouponCountsAmongThePagesLoaded)
{
    signInManager();
    // Newest first: 11 active coupons, then 9 inactive, then an active one on page 2.
    QList<Coupon> service = testing::promotionCoupons(11, 9);
    service.append(testing::couponNamed(QStringLiteral("oldest")));
    // Saved coupons go in front and pages are cut 20 at a time. Before the save there are 21
    // coupons, so "oldest" is alone on page 2. After it there are 22: page 1 holds the new one and
    // the first 19 of the list, and the last inactive coupon moves to page 2. That makes 1 + 11 =
    // 12 active on page 1.
    repo->onCoupons = [this, &service](int page) { return (repo->saved + service).mid((page - 1) * 20, 20); };
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return page->couponTab()->shownView() == u"list"; }));
    EXPECT_EQ(badge("promotion_stats_coupons_active"), u"11");

    Coupon fresh = testing::couponNamed(QStringLiteral("fresh"));
    // The id is emptied so that the coupon goes in as a new one, which is why the check below
    // recognises it by its code.
    fresh.id.clear();
    testing::await(page->couponCubit()->createCoupon(fresh));
    ASSERT_EQ(page->couponCubit()->coupons().size(), 20);
    EXPECT_EQ(page->couponCubit()->coupons().first().code, fresh.code);
    EXPECT_EQ(badge("promotion_stats_coupons_active"), u"12");
}

TEST_F(PromotionsPageTest, SwitchingSectionsKeepsBothAliveAndLoadsNothing)
{
    signInManager();
    repo->onCoupons = [](int) { return testing::promotionCoupons(6, 0); };
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return page->couponTab()->shownView() == u"list"; }));
    // Neither segment click may add to the log from here on: both tabs stay alive, so going back
    // to the coupons finds all six still cached.
    const qsizetype before = repo->calls.size();
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("promotionsSegment_1")), Qt::LeftButton);
    EXPECT_EQ(page->section(), 1);
    EXPECT_TRUE(page->flashSaleTab()->isVisible());
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("promotionsSegment_0")), Qt::LeftButton);
    EXPECT_EQ(page->section(), 0);
    EXPECT_EQ(repo->calls.size(), before);
    EXPECT_EQ(page->couponTab()->cachedCoupons().size(), 6);
}

TEST_F(PromotionsPageTest, ANewInterfaceLanguageReachesTheOpenPage)
{
    signInManager();
    open();
    // Each pair gives a widget's object name and the translation key that its text has to follow.
    // An empty result means that every one of them changed, and the names left over become the
    // failure message.
    const QStringList left = testing::textsLeftUntranslated(&host, page,
                                                            {{"promotionsTitle", "promotion.title"},
                                                             {"promotionsSubtitle", "promotion.subtitle"},
                                                             {"promotionsCollapsedTitle", "promotion.title"},
                                                             {"promotion_stats_coupons_active", "promotion.stats.active"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
    // The page still shows the Khmer it was given.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("promotionsSegment_1"))->accessibleName(),
              Translator::instance().textIn(QStringLiteral("km"), QStringLiteral("promotion.stats.flash_sales")));
}

TEST_F(PromotionsPageTest, BothTabsTheirCardsAndBothWizardsFollowANewLanguageAtOnce)
{
    signInManager();
    repo->onCoupons = [](int) { return testing::promotionCoupons(2, 1); };
    repo->onFlashSales = [](int) { return QList<FlashSale>{testing::flashSaleNamed(QStringLiteral("f1"), FlashSaleStatus::scheduled)}; };
    open();
    ASSERT_TRUE(testing::waitUntil([&] { return page->couponTab()->shownView() == u"list"; }));
    // A name with ">" in it gives a container and a widget within it, so a card's buttons are
    // looked for inside the cards view.
    QStringList left = testing::textsLeftUntranslated(&host, page,
                                                      {{"couponTabs", "promotion.coupon.tabs.active"},
                                                       {"couponBulkButton", "promotion.coupon.bulk_generate.tooltip"},
                                                       {"couponCardsView>couponEdit", "common.edit"},
                                                       {"couponCardsView>couponPause", "promotion.coupon.actions.pause"},
                                                       {"couponCardsView>couponCopyChip", "promotion.coupon.card.copy"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();

    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("promotionsSegment_1")), Qt::LeftButton);
    // The flash sale texts can be checked only once a card exists, so the wait is for its edit
    // button and not merely for the section change.
    ASSERT_TRUE(testing::waitUntil([&] { return page->findChild<QWidget *>(QStringLiteral("flashSaleEdit")) != nullptr; }));
    left = testing::textsLeftUntranslated(&host, page,
                                          {{"flashSaleTabs", "promotion.flash_sale.tabs.scheduled"},
                                           {"flashSaleCardsView>flashSaleEdit", "common.edit"},
                                           {"flashSaleCardsView>flashSaleDelete", "common.delete"},
                                           {"flashSaleEmpty>statusMessage", "promotion.flash_sale.empty"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();

    page->findChild<QPushButton *>(QStringLiteral("promotionsAddButton"))->click();
    FlashSaleWizardPage *flash = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (flash = host.findChild<FlashSaleWizardPage *>()) && flash->isVisible(); }));
    left = testing::textsLeftUntranslated(&host, flash,
                                          {{"flashSaleWizardBar", "promotion.flash_sale.wizard.title_create"},
                                           {"flashSaleWizardBack", "common.back"},
                                           {"flashSaleWizardNext", "promotion.common.next"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
    navigator->pop();

    // The add button opens the wizard of the section on show, so the page has to go back to the
    // coupons before the same button name leads to the coupon wizard.
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("promotionsSegment_0")), Qt::LeftButton);
    page->findChild<QPushButton *>(QStringLiteral("promotionsAddButton"))->click();
    CouponWizardPage *coupon = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (coupon = host.findChild<CouponWizardPage *>()) && coupon->isVisible(); }));
    left = testing::textsLeftUntranslated(&host, coupon,
                                          {{"couponWizardBar", "promotion.coupon.wizard.title_create"},
                                           {"couponWizardType_percent", "promotion.coupon.wizard.discount_type.percent"},
                                           {"couponWizardGenerate", "promotion.coupon.wizard.actions.generate_code"},
                                           {"couponWizardOptionalToggle", "promotion.common.show"},
                                           {"couponWizardSubmit", "promotion.coupon.wizard.submit.create"}});
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
}

// The promotions page over the stand-in's demo coupons (three pages), its coupon answers held
// until the test lets each go.
class PromotionsPageRaceTest : public testing::PromotionPageFixture {
protected:
    // The order matters: the routes are in place before the service starts, the base URL is read
    // only from a running service, and the fixture's own SetUp runs before auth is handed to the
    // client.
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        PromotionPageFixture::SetUp();
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        standInRepo = std::make_shared<PromotionRepositoryImpl>(std::make_shared<ApiClient>(auth, settings));
        signInManager();
    }
    // The index is the order in which requests arrived, counted from 0. Released requests stay in
    // the count, so indexes do not shift after a release. A failed ASSERT leaves only this helper,
    // and the test goes on.
    void answer(int index)
    {
        ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() > index; }));
        service.releaseHeld(index);
    }

    // Declared before the repository, so it is destroyed after it: members go in reverse order.
    testing::FakeService service;
    std::shared_ptr<PromotionRepositoryImpl> standInRepo;
};

TEST_F(PromotionsPageRaceTest, APullDuringTheNextPageLeavesPageOneAloneAndTheWholeListsCounts)
{
    // The hold has to be set before the page is pushed, because opening it sends the first coupon
    // request at once.
    service.holdAnswersTo(QStringLiteral("GET"), QStringLiteral("coupons"));
    PromotionPageServices s = services();
    s.repository = standInRepo;
    s.now = [] { return QDateTime::currentDateTime(); };
    auto *page = push(new PromotionsPage(s));
    answer(0);
    ASSERT_TRUE(testing::waitUntil([&] { return page->couponTab()->cachedCoupons().size() == 20; }));
    const QList<Coupon> first = page->couponCubit()->coupons();

    (void)page->couponCubit()->loadMoreCoupons(); // page 2, held
    // Waiting for page 2's request to arrive before the pull fixes the indexes: 0 is the first
    // load, 1 is page 2 and 2 is the pull.
    ASSERT_TRUE(testing::waitUntil([&] { return service.heldCount() == 2; }));
    (void)page->couponCubit()->refreshCoupons(); // the pull: page 1 again
    // The newer request is answered first, so page 2's answer becomes the late one.
    answer(2);
    ASSERT_TRUE(testing::waitUntil([&] {
        const auto *loaded = std::get_if<coupon_state::Loaded>(&page->couponCubit()->state());
        return loaded && !loaded->isLoadingMore();
    }));
    answer(1);
    // The older page 2 lands, if at all, within this wait; it must not join page 1.
    EXPECT_FALSE(testing::waitUntil([&] { return page->couponCubit()->coupons().size() > 20; }, 1500));
    // Three requests in all: the first load, page 2 and the pull. A fourth would mean that the
    // dropped page had been asked for again.
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("coupons")), 3);
    EXPECT_EQ(page->couponCubit()->page(), 1);
    EXPECT_EQ(page->couponCubit()->coupons(), first);
    EXPECT_EQ(page->couponTab()->cachedCoupons(), first) << "the tab shows page 1 alone";
}

} // namespace
} // namespace zv
