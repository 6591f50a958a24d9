/*
 * Exercises the category list and the category form as widgets over a scripted service, checking
 * which requests go out and with what keys. The list tests count GET requests from the opening
 * load, so an expected count includes it. The form tests press the submit button and read the JSON
 * body the service received. The repository is handed to the pages directly, while the client is
 * also put into the service locator for the length of each fixture test.
 */
#include "category_fixture.h"
#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "feature/category/presentation/pages/category_list_page.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

TEST(CategoryListLayoutTest, ColumnsByWidth)
{
    // Three columns hold at 950 and end at 949; two hold at 600 and end at 599.
    const std::pair<int, int> cases[] = {{1366, 3}, {950, 3}, {949, 2}, {600, 2}, {599, 1}, {280, 1}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(CategoryListPage::columnsFor(width), columns) << width;
}

class CategoryPagesTest : public testing::CategoryServiceFixture {
protected:
    void SetUp() override
    {
        CategoryServiceFixture::SetUp();
        sl().registerSingleton<ApiClient>(client);
        service.on(QStringLiteral("GET"), QStringLiteral("categories"),
                   FakeResponse::ok(testing::categoryArray(QStringLiteral("c"), 3)));
    }
    void TearDown() override
    {
        // Destroyed while the client and the service still exist. The form tests open no list, and
        // there the reset does nothing.
        page.reset();
        sl().unregister<ApiClient>();
        CategoryServiceFixture::TearDown();
    }
    void openList()
    {
        page = std::make_unique<CategoryListPage>(nullptr, nullptr, repo);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    }
    QList<QWidget *> cards() const { return page->findChildren<QWidget *>(QStringLiteral("categoryCard")); }
    QList<FakeRequest> gets() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories")); }

    std::unique_ptr<CategoryListPage> page;
};

TEST_F(CategoryPagesTest, TypingWithinTheDebounceSendsOneSearchAndClearingSendsAtOnce)
{
    openList();
    auto *search = page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ab"));
    // Typed in a second burst with no wait between, so both fall into one debounce and only abc
    // may be sent, not ab.
    QTest::keyClicks(search->lineEdit(), QStringLiteral("c"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    // The wait ends as soon as a second request is there; the pause gives an unwanted third one
    // time to arrive.
    testing::spinFor(100);
    ASSERT_EQ(gets().size(), 2);
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("name")), QStringLiteral("abc"));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    search->clear();
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 3; }));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("name")));
}

// The requests add up as 1 for opening, 2 for tea, 3 for the plain apply and 4 for reset with
// apply.
TEST_F(CategoryPagesTest, TheFilterSheetAsksForStoreCategoriesAndResetDropsTypeAndName)
{
    openList();
    QTest::keyClicks(page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"))->lineEdit(), QStringLiteral("tea"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    const auto applyFilter = [this](bool reset) {
        page->findChild<QToolButton *>(QStringLiteral("categoryListFilter"))->click();
        QWidget *sheet = nullptr;
        // The sheet is looked up by name until it is found, so its buttons are touched only once
        // it exists.
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = page->findChild<QWidget *>(QStringLiteral("categoryFilterSheet"))) != nullptr; }));
        if (reset)
            sheet->findChild<QPushButton *>(QStringLiteral("categoryFilterReset"))->click();
        sheet->findChild<QPushButton *>(QStringLiteral("categoryFilterApply"))->click();
    };
    // Nothing is chosen in the sheet here, so store is what it applies when left as it opened; the
    // typed name must survive.
    applyFilter(false);
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 3; }));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("category_type")), QStringLiteral("store"));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("name")), QStringLiteral("tea"));
    // Reset reaches beyond the sheet: the name came from the list's search field and must go as
    // well.
    applyFilter(true);
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 4; }));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("category_type")));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("name")));
}

TEST_F(CategoryPagesTest, WithoutTheManagePermissionThereIsNoAddButtonAndATapOpensNothing)
{
    openList();
    // The guard widget exists even without the permission and is only hidden, so findChild still
    // returns it.
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("categoryListCreateGuard"))->isVisible());
    QTest::mouseClick(cards().first(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChildren<CategoryFormPage *>().isEmpty());
}

// Reuses the list fixture for its service, repository and registered client; page stays null
// unless a test opens the list.
class CategoryFormTest : public CategoryPagesTest {
protected:
    void submit(CategoryFormPage &form) { form.findChild<PrimaryElevatedButton *>(QStringLiteral("categoryFormSubmit"))->click(); }
    QList<FakeRequest> posts() const { return service.requestsTo(QStringLiteral("POST"), QStringLiteral("categories")); }
};

TEST_F(CategoryFormTest, ANewCategorySendsTheElevenKeysAndAnEmptyNameNothing)
{
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(testing::categoryJson(QStringLiteral("n"))));
    CategoryFormPage form(std::nullopt, repo, nullptr);
    bool saved = false;
    QObject::connect(&form, &CategoryFormPage::saved, [&] { saved = true; });
    // The first press comes with an empty name: it must set the field's error, and the single POST
    // counted below shows that it sent nothing.
    submit(form);
    EXPECT_EQ(form.findChild<CustomTextField *>(QStringLiteral("categoryFormName"))->errorText(), t("common.required"));
    form.findChild<CustomTextField *>(QStringLiteral("categoryFormName"))->setText(QStringLiteral("ភេសជ្ជៈ"));
    form.findChild<QCheckBox *>(QStringLiteral("categoryFormActive"))->setChecked(false);
    submit(form);
    ASSERT_TRUE(testing::waitUntil([&] { return saved; }));
    ASSERT_EQ(posts().size(), 1);
    const QJsonObject body = posts()[0].jsonObject();
    EXPECT_EQ(body.size(), 11);
    EXPECT_EQ(body.value(QStringLiteral("category_type")).toString(), QStringLiteral("store"));
    EXPECT_EQ(body.value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
}

TEST_F(CategoryFormTest, AnEditClearsWhatWasEmptiedAndKeepsAParentItCouldNotFetch)
{
    // The edited category has a parent, so the form asks for it by id. This failure keeps the
    // parent's details from the form, while its id is still in the model.
    service.on(QStringLiteral("GET"), QStringLiteral("categories/*"), FakeResponse::failure(500, QStringLiteral("down")));
    service.on(QStringLiteral("PUT"), QStringLiteral("categories/*"), FakeResponse::ok(testing::categoryJson(QStringLiteral("e"))));
    QJsonObject json = testing::categoryJson(QStringLiteral("e"));
    json.insert(QStringLiteral("description"), QStringLiteral("Cold drinks"));
    json.insert(QStringLiteral("parent_category_id"), QStringLiteral("pc-beverages"));
    const CategoryModel edited = CategoryModel::fromJson(json);

    CategoryFormPage form(edited, repo, nullptr);
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("GET"), QStringLiteral("categories/*")) == 1; }));
    form.findChild<CustomTextField *>(QStringLiteral("categoryFormDescription"))->setText(QString());
    submit(form);
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("categories/*")) == 1; }));
    const QJsonObject body = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("categories/*"))[0].jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("parent_category_id")).toString(), QStringLiteral("pc-beverages"));
    // Comparing with QJsonValue(QString()) demands an empty string: a missing key would give an
    // undefined value, and a null would not match either.
    EXPECT_EQ(body.value(QStringLiteral("description")), QJsonValue(QString()));

    // Built from the same edited value, which the first form has not changed, so the parent is
    // there again to be cleared.
    CategoryFormPage second(edited, repo, nullptr);
    second.findChild<QToolButton *>(QStringLiteral("categoryFormParentClear"))->click();
    submit(second);
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("categories/*")) == 2; }));
    const QJsonObject cleared = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("categories/*"))[1].jsonObject();
    // Clearing is sent as an explicit null, not by leaving the key out.
    EXPECT_TRUE(cleared.contains(QStringLiteral("parent_category_id")));
    EXPECT_TRUE(cleared.value(QStringLiteral("parent_category_id")).isNull());
}

} // namespace
} // namespace zv
