/*
 * Opens the category list, its filter sheet, the form in create and edit mode, and both pickers,
 * and saves a picture of each at a desktop and a narrow size. The data comes from routes installed
 * on the fixture's service, so pages load through the real repository. Most views are photographed
 * only after their rows or requests have arrived. Without the environment variable the test is
 * skipped in SetUp, and TearDown checks the same variable to know whether there is anything to
 * unregister.
 */
#include "../../category_fixture.h"
#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "feature/category/presentation/pages/category_list_page.h"
#include "feature/category/presentation/widgets/category_multi_selection_sheet.h"
#include "feature/category/presentation/widgets/category_selection_sheet.h"
#include "stand_in_routes.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QDialog>
#include <QToolButton>

namespace zv {
namespace {

// Pictures of the category pages over the stand-in's seeded categories (only with
// ZV_SCREENSHOT_DIR set).
class CategoryScreenshots : public testing::CategoryServiceFixture {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once, so none of the setup below happens.
        if (qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR"))
            GTEST_SKIP() << "screenshots are off";
        standin::installRoutes(service);
        CategoryServiceFixture::SetUp();
        Translator::instance().load();
        sl().registerSingleton<ApiClient>(client);
        sl().registerSingleton<CategoryRepository>(repo);
    }
    void TearDown() override
    {
        // gtest calls TearDown even after a skip in SetUp. In that case nothing was registered, so
        // there is nothing to take out.
        if (!qEnvironmentVariableIsEmpty("ZV_SCREENSHOT_DIR")) {
            sl().unregister<CategoryRepository>();
            sl().unregister<ApiClient>();
        }
        CategoryServiceFixture::TearDown();
    }
    static void shoot(QWidget *widget, const QString &name)
    {
        testing::spinFor(600); // icons fade in
        EXPECT_FALSE(testing::saveScreenshot(widget, name).isEmpty());
    }
};

TEST_F(CategoryScreenshots, ListFilterAndForm)
{
    for (const QSize size : {QSize(1366, 768), QSize(480, 800)}) {
        // Keeps the two passes from overwriting each other's pictures: the first list is saved as
        // category_list_1366x768, the second as category_list_480x800.
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        CategoryListPage list(nullptr, nullptr, repo);
        list.resize(size);
        list.show();
        ASSERT_TRUE(testing::waitUntil([&] { return list.findChildren<QWidget *>(QStringLiteral("categoryCard")).size() >= 10; }));
        shoot(&list, QStringLiteral("category_list") + suffix);

        list.findChild<QToolButton *>(QStringLiteral("categoryListFilter"))->click();
        QDialog *filter = nullptr;
        // The dialog pointer is assigned inside the condition, so each poll looks again until the
        // sheet exists and is visible.
        ASSERT_TRUE(testing::waitUntil([&] { return (filter = list.findChild<QDialog *>(QStringLiteral("categoryFilterSheet"))) && filter->isVisible(); }));
        shoot(filter, QStringLiteral("category_filter_sheet") + suffix);
        filter->reject();

        CategoryFormPage create(std::nullopt, repo, nullptr);
        create.resize(size);
        create.show();
        shoot(&create, QStringLiteral("category_form_create") + suffix);

        // Fetched through the repository so that the edit form starts from a full record; the same
        // record is reused below as the multi picker's first selection.
        const CategoryModel drinks = testing::await(repo->getCategory(QStringLiteral("c-drinks")));
        CategoryFormPage edit(drinks, repo, nullptr);
        edit.resize(size);
        edit.show();
        ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("categories/*")) >= 2; }));
        shoot(&edit, QStringLiteral("category_form_edit") + suffix);

        QWidget host;
        host.resize(size);
        host.show();
        // The host is the parent of both pickers, so whatever is left of them when the pass ends
        // is deleted with it.
        auto *single = new CategorySelectionSheet(&host, {}, repo);
        single->open();
        ASSERT_TRUE(testing::waitUntil([&] { return single->findChildren<QWidget *>(QStringLiteral("categorySelectRow")).size() >= 10; }));
        shoot(single, QStringLiteral("category_picker_single") + suffix);
        single->reject();

        const QList<CategoryModel> picked{drinks, testing::await(repo->getCategory(QStringLiteral("c-snacks")))};
        auto *multi = new CategoryMultiSelectionSheet(&host, picked, CategoryMultiSelectionSheet::maxSelection, repo);
        multi->open();
        ASSERT_TRUE(testing::waitUntil([&] { return multi->findChildren<QWidget *>(QStringLiteral("categoryMultiTile")).size() >= 10; }));
        shoot(multi, QStringLiteral("category_picker_multi") + suffix);
        multi->reject();
        testing::spinFor(0);
    }
}

} // namespace
} // namespace zv
