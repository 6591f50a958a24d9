/*
 * Takes pictures of the brand list, its filter sheet, the create and edit forms and the selection
 * sheet, once for a wide and once for a narrow window. The widgets load from a service filled with
 * seeded brands, and each picture is saved under a name that ends in the size, such as
 * brand_list_1366x768. Without ZV_SCREENSHOT_DIR the test is skipped before anything is set up.
 */
#include "../../brand_fixture.h"
#include "core/di/service_locator.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "feature/brand/presentation/pages/brand_form_page.h"
#include "feature/brand/presentation/pages/brand_list_page.h"
#include "feature/brand/presentation/widgets/brand_selection_sheet.h"
#include "shared/bloc/refresh_bloc.h"
#include "core/services/translator.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QDialog>
#include <QToolButton>

namespace zv {
namespace {

// Pictures of the brand pages over the stand-in's seeded brands (only with ZV_SCREENSHOT_DIR set).
class BrandScreenshots : public testing::BrandServiceFixture {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        // The routes go in before the base set-up, so the service can answer from its first
        // request on.
        standin::installRoutes(service);
        BrandServiceFixture::SetUp();
        Translator::instance().load();
        sl().registerFactory<BrandBloc>([this] { return std::make_shared<BrandBloc>(repo); });
        sl().registerFactory<RefreshBloc>([] { return std::make_shared<RefreshBloc>(); });
        sl().registerSingleton<ApiClient>(client);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a skip in SetUp; the same check keeps it from
        // unregistering what was never registered.
        if (!qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR")) {
            sl().unregister<BrandBloc>();
            sl().unregister<RefreshBloc>();
            sl().unregister<ApiClient>();
        }
        BrandServiceFixture::TearDown();
    }
    static void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(600); // logos fade in
        // EXPECT lets the later pictures be taken when one fails.
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
};

TEST_F(BrandScreenshots, ListFormFilterAndPicker)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 800)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        BrandListPage list(nullptr, nullptr);
        list.resize(size);
        list.show();
        ASSERT_TRUE(testing::waitUntil([&] { return list.findChildren<QWidget *>(QStringLiteral("brandCard")).size() >= 10; }));
        shoot(&list, QStringLiteral("brand_list") + suffix);

        list.findChild<QToolButton *>(QStringLiteral("brandListFilter"))->click();
        QDialog *filter = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (filter = list.findChild<QDialog *>(QStringLiteral("brandFilterSheet"))) && filter->isVisible(); }));
        shoot(filter, QStringLiteral("brand_filter_sheet") + suffix);
        filter->reject();

        BrandFormPage create(std::nullopt, std::make_shared<BrandBloc>(repo), nullptr);
        create.resize(size);
        create.show();
        shoot(&create, QStringLiteral("brand_form_create") + suffix);

        // Asked from the repository directly, because the edit form and the picker need a Brand
        // value rather than a card.
        const BrandPage page = testing::await(repo->getBrands(BrandListQuery{}));
        ASSERT_FALSE(page.brands.isEmpty());
        BrandFormPage edit(page.brands.first(), std::make_shared<BrandBloc>(repo), nullptr);
        edit.resize(size);
        edit.show();
        shoot(&edit, QStringLiteral("brand_form_edit") + suffix);

        QWidget host;
        host.resize(size);
        host.show();
        // Built here instead of through show(), so the bloc is passed in and no coroutine has to
        // wait for the choice.
        auto *sheet = new BrandSelectionSheet(&host, page.brands.at(1), std::make_shared<BrandBloc>(repo));
        sheet->open();
        ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChildren<QWidget *>(QStringLiteral("brandSelectRow")).size() >= 10; }));
        shoot(sheet, QStringLiteral("brand_picker") + suffix);
        sheet->reject();
        // Deleting a child takes it off its parent's list, so host does not delete it again when
        // the round ends.
        delete sheet;
    }
}

} // namespace
} // namespace zv
