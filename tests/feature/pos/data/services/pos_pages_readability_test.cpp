/*
 * Checks that the close shift page and the saved carts page can be read at two desktop window
 * sizes. The fixture applies the light theme and stands a navigator on a bare stacked widget. Each
 * test prepares its data first, then for each size resizes the host, pushes a new page, waits for
 * its content and passes it to a shared check for contrast. That check also saves a screenshot,
 * and the page is popped before the next size begins.
 */
#include "core/routing/navigator.h"
#include "core/services/auth_service.h"
#include "core/services/translator.h"
#include "core/storage/box_store.h"
#include "core/theme/app_theme.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "feature/pos/presentation/cubit/cart_state.h"
#include "feature/pos/presentation/cubit/draft_sale_cubit.h"
#include "feature/pos/presentation/cubit/pos_shift_report_cubit.h"
#include "feature/pos/presentation/pages/draft_sale_page.h"
#include "feature/pos/presentation/pages/shift_close_screen.h"
#include "../../presentation/pages/pos_page_fixture.h"
#include "support/readability.h"
#include "support/screenshot.h"

#include <QJsonArray>
#include <QStackedWidget>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::waitUntil;

const QList<QSize> kDeskSizes = {QSize(1366, 768), QSize(1024, 700)};

// Puts the size into the name, for example close_shift_1366x768, so the pictures of the two sizes
// do not overwrite each other.
QString deskShot(const char *name, QSize size)
{
    return QStringLiteral("%1_%2x%3").arg(QLatin1String(name)).arg(size.width()).arg(size.height());
}

// Holds one host and one navigator for the length of a test, so the pages of both sizes are pushed
// onto the same stack.
class PosPagesReadability : public testing::PosPageFixture {
protected:
    void SetUp() override
    {
        PosPageFixture::SetUp();
        // The theme is applied to the application before any page is built, because the contrast
        // check depends on the colours in use.
        AppTheme::apply(*qApp, AppTheme::light());
        Translator::instance().load();
        navigator = std::make_unique<Navigator>(&host, [](const RouteSettings &) { return new QWidget; },
                                                QStringLiteral("/"));
        routes.push_back(navigator->push(QStringLiteral("/")));
    }
    void TearDown() override
    {
        // The navigator goes while its host and the push tasks still exist; the tasks are dropped
        // next, and the base fixture is taken down last.
        navigator.reset();
        routes.clear();
        PosPageFixture::TearDown();
    }

    // Every text of the page on top reads, its bar's back arrow included.
    void expectReadable(const char *name, QSize size)
    {
        SCOPED_TRACE(deskShot(name, size).toStdString());
        // Lets pending layout and paint events run before the texts are measured.
        QApplication::processEvents();
        // A failure here leaves this helper alone; the calling loop carries on and still pops the
        // page.
        ASSERT_NE(navigator->currentPage()->findChild<QToolButton *>(QStringLiteral("customAppBarBack")), nullptr);
        EXPECT_THAT(testing::lowContrastTexts(&host), ::testing::IsEmpty());
        // The contrast check above does not stop on failure, so the picture is saved for an
        // unreadable page too.
        testing::saveScreenshot(&host, deskShot(name, size));
    }

    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    QStackedWidget host;
    std::unique_ptr<Navigator> navigator;
    std::vector<QCoro::Task<QVariant>> routes;
};

TEST_F(PosPagesReadability, TheCloseShiftPageReadsAtBothDeskSizes)
{
    // The shift has to be set before the page opens: its id s1 is the one in the summary address
    // answered below.
    AuthService::shared()->setPosShift(PosShiftEntity{QStringLiteral("s1"), QStringLiteral("t1"), QStringLiteral("c1"), 20,
                                                      {}, PosShiftStatus::open, QDateTime::currentDateTime(), {}, {}});
    // The figures agree with each other: 240.20 cash, 65.50 card and 131.05 QR make the revenue of
    // 436.75. The negative variance gives the page an amount below zero to show.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/shifts/s1/summary"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("total_sales_count"), 42},
                                            {QStringLiteral("total_revenue"), 436.75},
                                            {QStringLiteral("cash_sales"), 240.2},
                                            {QStringLiteral("card_sales"), 65.5},
                                            {QStringLiteral("qr_sales"), 131.05},
                                            {QStringLiteral("total_discounts_given"), 7.25},
                                            {QStringLiteral("cash_variance"), -1.5},
                                            {QStringLiteral("hourly_sales"), QJsonArray{}}}));
    for (const QSize size : kDeskSizes) {
        host.resize(size);
        // Each size gets its own cubit and page, so the second is laid out from scratch and not
        // merely resized.
        auto cubit = std::make_shared<PosShiftReportCubit>(repository);
        auto *screen = new ShiftCloseScreen(cubit, navigator.get());
        routes.push_back(navigator->pushPage(screen, RouteSettings{QStringLiteral("/pos/close-shift"), {}}));
        host.show();
        // The summary widget is taken as the sign that the answer has arrived; checking sooner
        // could measure a page without its figures.
        ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget *>(QStringLiteral("shiftCloseSummary")) != nullptr; }));
        expectReadable("close_shift", size);
        navigator->pop();
    }
}

TEST_F(PosPagesReadability, TheSavedCartsPageReadsAtBothDeskSizes)
{
    auto drafts = std::make_shared<DraftSaleCubit>(
        std::make_shared<PosDraftSaleService>(store.openStringBox(QStringLiteral("pos_drafts"))));
    CartState cart;
    // Two pieces at 150 cents make the line total of 300, repeated in the subtotal and total.
    cart.items = {PosCartItemEntity{QStringLiteral("p1"), {}, QStringLiteral("Iced coffee"), {}, {}, 2, 150, 0, 300, {}}};
    cart.subtotalCents = 300;
    cart.totalCents = 300;
    // A Khmer name brings a second script into the tile, so contrast and clipping are checked for
    // it as well.
    cart.customer = PosCustomerEntity{QStringLiteral("cu-1"), QStringLiteral("ស៊ុន វណ្ណា"), {}, {}, {}, 0, 0.0};
    // Saved and awaited before the loop, so both sizes find the same single cart.
    testing::await(drafts->saveDraft(cart, QStringLiteral("cashier-1"), QStringLiteral("Dara"), QStringLiteral("shift-1"),
                                     QStringLiteral("till-1")));
    for (const QSize size : kDeskSizes) {
        host.resize(size);
        PosScope scope;
        scope.drafts = drafts;
        scope.navigator = navigator.get();
        // The scope is passed by value so that the coroutine keeps its own copy while it waits for
        // the page to close. A captured one would belong to the lambda object instead.
        auto showing = [](PosScope sc) -> QCoro::Task<> { co_await DraftSalePage::show(sc); };
        auto task = showing(scope);
        host.show();
        ASSERT_TRUE(waitUntil([&] { return navigator->currentPage()->objectName() == QStringLiteral("draftSalePage"); }));
        ASSERT_TRUE(waitUntil([&] { return drafts->state().status == DraftSaleStatus::loaded; }));
        // The cubit serves both sizes and may already report loaded on the second pass, so a
        // tile's time label is awaited too, as proof that the list has been built.
        ASSERT_TRUE(waitUntil([&] { return host.findChild<QWidget *>(QStringLiteral("draftTileTime")) != nullptr; }));
        expectReadable("saved_carts", size);
        // This page is also checked for cut-off texts, which the shared helper does not do.
        EXPECT_THAT(testing::clippedTexts(&host), ::testing::IsEmpty());
        navigator->pop();
    }
}

} // namespace
} // namespace zv
