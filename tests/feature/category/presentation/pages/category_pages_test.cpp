/*
 * Drives the category list page and the category form as a user would, with typing and clicks,
 * against a fake service. The list tests check which GET requests a search, a filter or a save
 * leads to; the form tests check the JSON that a submit sends. Debounce, dialogs and network
 * answers finish later, so the tests poll until a request count or a widget appears. The counts
 * include the page's own first load, so a later action starts from one.
 */
#include "../../category_fixture.h"
#include "core/di/service_locator.h"
#include "core/services/translator.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "feature/category/presentation/pages/category_list_page.h"
#include "feature/category/presentation/widgets/category_selector_field.h"
#include "shared/bloc/permission_cubit.h"
#include "core/routing/navigator.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

TEST(CategoryListLayoutTest, ColumnsByWidth)
{
    // The limits are tested on both sides: 950 still gives three columns and 949 two, 600 still
    // gives two and 599 one.
    const std::pair<int, int> cases[] = {{1366, 3}, {950, 3}, {949, 2}, {600, 2}, {599, 1}, {280, 1}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(CategoryListPage::columnsFor(width), columns) << width;
}

class CategoryPagesTest : public testing::CategoryServiceFixture {
protected:
    void SetUp() override
    {
        CategoryServiceFixture::SetUp();
        // The client and the repository exist only after the base set-up. They are put in the
        // service locator for widgets that look them up there instead of being handed them.
        sl().registerSingleton<ApiClient>(client);
        sl().registerSingleton<CategoryRepository>(repo);
        service.on(QStringLiteral("GET"), QStringLiteral("categories"),
                   FakeResponse::ok(testing::categoryArray(QStringLiteral("c"), 3)));
    }
    void TearDown() override
    {
        // The page goes first, while what it uses is still registered. The entries are then
        // removed in reverse order, so the next test can register its own.
        page.reset();
        sl().unregister<CategoryRepository>();
        sl().unregister<ApiClient>();
        CategoryServiceFixture::TearDown();
    }
    void openList()
    {
        // Neither a navigator nor a permission cubit is passed, so the page behaves as it does for
        // someone without the manage permission.
        page = std::make_unique<CategoryListPage>(nullptr, nullptr, repo);
        page->resize(1000, 700);
        page->show();
        // Three cards mean the first load has arrived, so tests that call this start with exactly
        // one recorded GET.
        ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    }
    // Looked up afresh on each call, because a reload may replace the card widgets and leave
    // stored pointers dangling.
    QList<QWidget *> cards() const { return page->findChildren<QWidget *>(QStringLiteral("categoryCard")); }
    QList<FakeRequest> gets() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories")); }

    std::unique_ptr<CategoryListPage> page;
};

TEST_F(CategoryPagesTest, TypingWithinTheDebounceSendsOneSearchAndClearingSendsAtOnce)
{
    openList();
    auto *search = page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"));
    // The two bursts follow each other without a pause, so both fall within one debounce interval
    // and must end in a single request for "abc".
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ab"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("c"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    // The count of 2 is reached as soon as the first search goes out; the extra 100 ms lets an
    // unwanted second one show itself.
    testing::spinFor(100);
    ASSERT_EQ(gets().size(), 2);
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("name")), QStringLiteral("abc"));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    search->clear();
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 3; }));
    // The key must be missing altogether; an empty "name=" would also read back as an empty value,
    // so the query itself is checked.
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("name")));
}

TEST_F(CategoryPagesTest, TheFilterSheetAsksForStoreCategoriesAndResetDropsTypeAndName)
{
    openList();
    QTest::keyClicks(page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"))->lineEdit(), QStringLiteral("tea"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    // Opens the sheet, optionally presses reset, then applies. The sheet appears only after the
    // click, so the wait both finds it and stores its pointer for the lines that follow.
    const auto applyFilter = [this](bool reset) {
        page->findChild<QToolButton *>(QStringLiteral("categoryListFilter"))->click();
        QWidget *sheet = nullptr;
        ASSERT_TRUE(testing::waitUntil([&] { return (sheet = page->findChild<QWidget *>(QStringLiteral("categoryFilterSheet"))) != nullptr; }));
        if (reset)
            sheet->findChild<QPushButton *>(QStringLiteral("categoryFilterReset"))->click();
        sheet->findChild<QPushButton *>(QStringLiteral("categoryFilterApply"))->click();
    };
    // No choice is touched here, so the store type in the request is the sheet's own preset. The
    // search for "tea" has to survive it.
    applyFilter(false);
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 3; }));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("category_type")), QStringLiteral("store"));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("name")), QStringLiteral("tea"));
    // Reset reaches beyond the sheet: it also drops the name typed in the search field, so the
    // fourth request carries neither key.
    applyFilter(true);
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 4; }));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("category_type")));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("name")));
}

TEST_F(CategoryPagesTest, WithoutTheManagePermissionThereIsNoAddButtonAndATapOpensNothing)
{
    openList();
    EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("categoryListCreateGuard"))->isVisible());
    QTest::mouseClick(cards().first(), Qt::LeftButton);
    // Lets queued events run first, so a form opened with a delay would be found by the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page->findChildren<CategoryFormPage *>().isEmpty());
}

// Grants a single right, category/manage, through one role, so nothing else can be what enables
// the button and the cards.
class CategoryManagerPermissions final : public PermissionRepository {
public:
    QCoro::Task<RolePermissionCatalogEntity> getRolePermissionCatalog() override
    {
        PermissionEntity manage;
        manage.resource = QStringLiteral("category");
        manage.action = QStringLiteral("manage");
        RoleWithPermissionsEntity role;
        role.permissions = {manage};
        co_return RolePermissionCatalogEntity{{role}};
    }
};

// With the manage permission the add button and the cards open the form; after a save the
// list asks again for the search it shows, from page 1.
TEST_F(CategoryPagesTest, AManagerOpensTheFormAndASaveReloadsTheSearchShownFromPageOne)
{
    auto auth = std::make_shared<AuthService>();
    // Created before the sign-in, because it is the sign-in that makes it fetch the permissions.
    PermissionCubit permissions(std::make_shared<CategoryManagerPermissions>(), auth);
    const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("u1")},
                           {QStringLiteral("user_name"), QStringLiteral("sokha")},
                           {QStringLiteral("first_name"), QStringLiteral("Sokha")},
                           {QStringLiteral("last_name"), QStringLiteral("Chan")},
                           {QStringLiteral("user_type"), QStringLiteral("store")}};
    testing::await(auth->saveAuthResponse(QJsonObject{{QStringLiteral("access_token"), QStringLiteral("t")},
                                                       {QStringLiteral("refresh_token"), QStringLiteral("r")},
                                                       {QStringLiteral("user"), user}}));
    // The signed-in user loads the permission set.
    ASSERT_TRUE(testing::waitUntil([&] { return permissions.hasPermission(QStringLiteral("category"), QStringLiteral("manage")); }));
    QStackedWidget host;
    host.resize(1000, 700);
    // Any named route gives a blank widget. The form is recognised by its class through
    // qobject_cast, so the blank root cannot be taken for it.
    Navigator navigator(&host, [](const RouteSettings &) -> QWidget * { return new QWidget; }, QStringLiteral("/"));
    auto root = navigator.push(QStringLiteral("/")); // what the form pops back to
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(testing::categoryJson(QStringLiteral("n"))));

    page = std::make_unique<CategoryListPage>(&navigator, &permissions, repo);
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(testing::waitUntil([this] { return cards().size() == 3; }));
    EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("categoryListCreateGuard"))->isVisible());

    QTest::mouseClick(cards().first(), Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<CategoryFormPage *>(navigator.currentPage()) != nullptr; }));
    // Leaving without a save must not count as one, which the unchanged request count below
    // confirms.
    navigator.pop();
    ASSERT_TRUE(testing::waitUntil([&] { return qobject_cast<CategoryFormPage *>(navigator.currentPage()) == nullptr; }));
    EXPECT_EQ(gets().size(), 1) << "going back saves nothing and reloads nothing";

    QTest::keyClicks(page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"))->lineEdit(), QStringLiteral("abc"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    page->findChild<QToolButton *>(QStringLiteral("categoryListCreate"))->click();
    CategoryFormPage *form = nullptr;
    ASSERT_TRUE(testing::waitUntil([&] { return (form = qobject_cast<CategoryFormPage *>(navigator.currentPage())) != nullptr; }));
    form->findChild<CustomTextField *>(QStringLiteral("categoryFormName"))->setText(QStringLiteral("Tea"));
    form->findChild<PrimaryElevatedButton *>(QStringLiteral("categoryFormSubmit"))->click();
    // The form's own state holder may reload its default page as well; the list's reload is
    // the one that carries the search.
    const auto reload = [this]() -> std::optional<FakeRequest> {
        const auto all = gets();
        // Starts at 2 to skip the first load (0) and the search for "abc" (1). The latter also
        // carries a name and would be mistaken for the reload.
        for (qsizetype i = 2; i < all.size(); ++i)
            if (all[i].query.hasQueryItem(QStringLiteral("name")))
                return all[i];
        return std::nullopt;
    };
    ASSERT_TRUE(testing::waitUntil([&] { return reload().has_value(); }));
    EXPECT_EQ(reload()->queryValue(QStringLiteral("name")), QStringLiteral("abc"));
    EXPECT_EQ(reload()->queryValue(QStringLiteral("page")), QStringLiteral("1"));
    EXPECT_EQ(page->findChild<AppSearchTextField *>(QStringLiteral("categoryListSearch"))->text(), QStringLiteral("abc"));
}

// Reuses the page fixture for its locator entries and category answers; the forms themselves are
// made inside the tests.
class CategoryFormTest : public CategoryPagesTest {
protected:
    void submit(CategoryFormPage &form) { form.findChild<PrimaryElevatedButton *>(QStringLiteral("categoryFormSubmit"))->click(); }
    QList<FakeRequest> posts() const { return service.requestsTo(QStringLiteral("POST"), QStringLiteral("categories")); }
};

TEST_F(CategoryFormTest, ANewCategorySendsTheElevenKeysWithItsNameTrimmedAndABlankNameNothing)
{
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(testing::categoryJson(QStringLiteral("n"))));
    // No category is passed, which makes this a form for a new one.
    CategoryFormPage form(std::nullopt, repo, nullptr);
    bool saved = false;
    QObject::connect(&form, &CategoryFormPage::saved, [&] { saved = true; });
    auto *name = form.findChild<CustomTextField *>(QStringLiteral("categoryFormName"));
    // An empty name and one of three blanks must both be refused in the form itself, before a
    // request is made.
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        name->setText(blank);
        submit(form);
        EXPECT_EQ(name->errorText(), t("common.required")) << blank.size();
    }
    EXPECT_TRUE(posts().isEmpty());
    name->setText(QStringLiteral("  ភេសជ្ជៈ "));
    form.findChild<QCheckBox *>(QStringLiteral("categoryFormActive"))->setChecked(false);
    submit(form);
    // Waits for the form's own signal, which also shows that the service's answer was accepted,
    // not just that a request was sent.
    ASSERT_TRUE(testing::waitUntil([&] { return saved; }));
    ASSERT_EQ(posts().size(), 1);
    const QJsonObject body = posts()[0].jsonObject();
    // The exact number of keys is checked, so a field added to or dropped from the request is
    // noticed here.
    EXPECT_EQ(body.size(), 11);
    EXPECT_EQ(body.value(QStringLiteral("name")).toString(), QStringLiteral("ភេសជ្ជៈ"));
    EXPECT_EQ(body.value(QStringLiteral("category_type")).toString(), QStringLiteral("store"));
    EXPECT_EQ(body.value(QStringLiteral("status")).toString(), QStringLiteral("inactive"));
}

TEST_F(CategoryFormTest, AnEditClearsWhatWasEmptiedAndKeepsAParentItCouldNotFetch)
{
    // The lookup of the parent fails, so the form knows its id from the edited category but cannot
    // show its name.
    service.on(QStringLiteral("GET"), QStringLiteral("categories/*"), FakeResponse::failure(500, QStringLiteral("down")));
    service.on(QStringLiteral("PUT"), QStringLiteral("categories/*"), FakeResponse::ok(testing::categoryJson(QStringLiteral("e"))));
    QJsonObject json = testing::categoryJson(QStringLiteral("e"));
    json.insert(QStringLiteral("description"), QStringLiteral("Cold drinks"));
    json.insert(QStringLiteral("parent_category_id"), QStringLiteral("pc-beverages"));
    const CategoryModel edited = CategoryModel::fromJson(json);

    CategoryFormPage form(edited, repo, nullptr);
    // Submitting waits until the parent lookup has been made, so the save is tested with that
    // lookup already under way.
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("GET"), QStringLiteral("categories/*")) == 1; }));
    form.findChild<CustomTextField *>(QStringLiteral("categoryFormDescription"))->setText(QString());
    submit(form);
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("categories/*")) == 1; }));
    const QJsonObject body = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("categories/*"))[0].jsonObject();
    // The user did not touch the parent, so its id must go back unchanged. An empty selector after
    // a failed lookup must not be read as "no parent".
    EXPECT_EQ(body.value(QStringLiteral("parent_category_id")).toString(), QStringLiteral("pc-beverages"));
    // An emptied description is sent as an empty string. A missing key would not be equal to it,
    // so this also shows that the field was not left out.
    EXPECT_EQ(body.value(QStringLiteral("description")), QJsonValue(QString()));

    // Once the parent is known the selector shows it, and its clear button empties it.
    service.on(QStringLiteral("GET"), QStringLiteral("categories/*"),
               FakeResponse::ok(testing::categoryJson(QStringLiteral("pc-beverages"), QStringLiteral("Beverages"), QStringLiteral("platform"))));
    CategoryFormPage second(edited, repo, nullptr);
    auto *parentField = second.findChild<CategorySelectorField *>();
    // The value appears only when the lookup has answered. Clearing before that would act on an
    // empty selector and prove nothing.
    ASSERT_TRUE(testing::waitUntil([&] { return parentField->value().has_value(); }));
    parentField->findChild<QToolButton *>(QStringLiteral("categorySelectorClear"))->click();
    EXPECT_FALSE(parentField->value().has_value());
    submit(second);
    // The first form's PUT is still on record, so this save is the second one and its body is at
    // index 1.
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("categories/*")) == 2; }));
    const QJsonObject cleared = service.requestsTo(QStringLiteral("PUT"), QStringLiteral("categories/*"))[1].jsonObject();
    // The key has to be there with a null value: that is how a cleared parent is told apart from
    // one that was not touched.
    EXPECT_TRUE(cleared.contains(QStringLiteral("parent_category_id")));
    EXPECT_TRUE(cleared.value(QStringLiteral("parent_category_id")).isNull());
}

} // namespace
} // namespace zv
