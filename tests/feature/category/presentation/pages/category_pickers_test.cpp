/*
 * Drives the category pickers and the form's parent field against a scripted HTTP service,
 * checking both the widgets and the requests that reach the service. The first fixture puts its
 * client and repository in the global registry and points the app settings at the service, then
 * undoes this in reverse. Sheets built directly are given the repository, and the single picker
 * also reads a clock the test moves by hand. Network answers arrive through the event loop, so a
 * test acts, waits until a request count or row count is reached, and only then asserts. The
 * second fixture reuses this setup for the multi-selection sheet.
 */
#include "../../category_fixture.h"
#include "core/di/service_locator.h"
#include "core/services/app_settings.h"
#include "core/services/translator.h"
#include "feature/category/presentation/pages/category_form_page.h"
#include "feature/category/presentation/widgets/category_multi_selection_sheet.h"
#include "feature/category/presentation/widgets/category_selection_sheet.h"
#include "feature/category/presentation/widgets/category_selector_field.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/easy_refresh_controller.h"
#include "shared/widgets/easy_refresher.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// The pickers over a real client and a scripted service; sheets opened through show() reach
// the same service through the registry's session store.
class CategoryPickersTest : public testing::CategoryServiceFixture {
protected:
    // The base fixture runs first because the service, client and repository used below come from
    // it. The registrations matter for code that is handed no repository, such as the multi
    // sheet's show() call in the last test.
    void SetUp() override
    {
        CategoryServiceFixture::SetUp();
        // AppSettings is shared by the whole process, so the old value is kept before it is
        // replaced and TearDown puts it back for the tests that follow.
        previousSettings = AppSettings::current();
        AppSettings settings = previousSettings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        AppSettings::setCurrent(settings);
        sl().registerSingleton<ApiClient>(client);
        sl().registerSingleton<CategoryRepository>(repo);
        anchor = std::make_unique<QWidget>();
        anchor->resize(900, 800);
        anchor->show();
    }
    // The anchor goes first, taking its remaining child widgets with it while the repository and
    // client are still registered. The rest is undone in the opposite order to SetUp, with the
    // base fixture last.
    void TearDown() override
    {
        anchor.reset();
        sl().unregister<CategoryRepository>();
        sl().unregister<ApiClient>();
        AppSettings::setCurrent(previousSettings);
        CategoryServiceFixture::TearDown();
    }

    QList<FakeRequest> gets() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("categories")); }
    // Anything whose category_type is not platform counts as a store request, including a request
    // with no such key, which is how the pickers ask for the store's list. The list is rebuilt
    // from the service's log on each call, so it can be polled inside waitUntil.
    QList<FakeRequest> storeGets() const
    {
        QList<FakeRequest> out;
        for (const FakeRequest &r : gets())
            if (r.queryValue(QStringLiteral("category_type")) != QLatin1String("platform"))
                out.append(r);
        return out;
    }
    // Reads the categoryId property of each widget with the given object name, in the order
    // findChildren returns them, so a comparison with a list checks order as well as content. A
    // row without the property gives an empty string and is not skipped.
    template <class Sheet> static QStringList rowIds(Sheet *sheet, const char *name)
    {
        QStringList ids;
        for (QWidget *row : sheet->template findChildren<QWidget *>(QString::fromLatin1(name)))
            ids.append(row->property("categoryId").toString());
        return ids;
    }
    // The platform's own answer and the store's, by the query's category type.
    void scriptPlatformAndStore(QJsonArray platform, QJsonArray store)
    {
        // The arrays are captured by copy because the handler runs later, when a request arrives,
        // and by then this function's parameters are gone.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("categories"), [=](const FakeRequest &r) {
            return FakeResponse::ok(r.queryValue(QStringLiteral("category_type")) == QLatin1String("platform") ? platform
                                                                                                            : store);
        });
    }
    // The sheet's clock is a lambda that reads the fixture's now at the moment of the call, so a
    // test passes time by assigning to now, without sleeping. It captures this, so the sheet must
    // not outlive the fixture.
    std::unique_ptr<CategorySelectionSheet> singleSheet(CategorySelectionOptions options = {})
    {
        auto sheet = std::make_unique<CategorySelectionSheet>(anchor.get(), std::move(options), repo,
                                                              [this] { return now; });
        // The unique_ptr owns the sheet. If closing it also deleted it, the pointer would delete
        // it a second time.
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        return sheet;
    }

    AppSettings previousSettings;
    std::unique_ptr<QWidget> anchor;
    // The picker's time in milliseconds. It stands still until a test changes it, and the guard
    // test computes its steps from this same 10,000.
    qint64 now = 10'000;
};

// Four records come back and two rows are expected: p1 and s1 from the platform answer, s1 and me
// from the store answer. The repeated s1 is shown once, and me is dropped because it is the
// excluded id in the options.
TEST_F(CategoryPickersTest, TheSinglePickerPutsBadgedPlatformCategoriesFirstAndHidesTheExcludedOne)
{
    scriptPlatformAndStore(QJsonArray{testing::categoryJson(QStringLiteral("p1"), QStringLiteral("Beverages"), QStringLiteral("platform")),
                                      testing::categoryJson(QStringLiteral("s1"), QStringLiteral("ភេសជ្ជៈ"))},
                           QJsonArray{testing::categoryJson(QStringLiteral("s1"), QStringLiteral("ភេសជ្ជៈ")),
                                      testing::categoryJson(QStringLiteral("me"), QStringLiteral("Snacks"))});
    auto sheet = singleSheet({QStringLiteral("me"), std::nullopt, std::nullopt});
    ASSERT_TRUE(testing::waitUntil([&] { return rowIds(sheet.get(), "categorySelectRow").size() == 2; }));
    EXPECT_EQ(rowIds(sheet.get(), "categorySelectRow"), (QStringList{QStringLiteral("p1"), QStringLiteral("s1")}));

    // One request of each kind is expected, the platform one first. The size is an ASSERT so that
    // the indexing below cannot run past the end of the list.
    ASSERT_EQ(gets().size(), 2);
    EXPECT_EQ(gets()[0].queryValue(QStringLiteral("category_type")), QStringLiteral("platform"));
    EXPECT_EQ(gets()[0].queryValue(QStringLiteral("limit")), QStringLiteral("100"));
    EXPECT_EQ(gets()[1].queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_FALSE(gets()[1].query.hasQueryItem(QStringLiteral("category_type")));

    const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("categorySelectRow"));
    EXPECT_NE(rows[0]->findChild<QLabel *>(QStringLiteral("categorySelectPlatformBadge")), nullptr);
    EXPECT_EQ(rows[0]->findChild<QLabel *>(QStringLiteral("categorySelectPlatformBadge"))->text(),
              t("category.selection.platform_badge"));
    // s1 was in the platform answer too, but its record was not built with the platform type. The
    // badge therefore has to follow the record's own type and not the answer it arrived in.
    EXPECT_EQ(rows[1]->findChild<QLabel *>(QStringLiteral("categorySelectPlatformBadge")), nullptr);
}

// The store answers with one record, but it is the excluded one, so the sheet has to judge
// emptiness after filtering and not by the size of the answer.
TEST_F(CategoryPickersTest, WhenOnlyTheExcludedCategoryComesBackTheEmptyViewCanStillBePulled)
{
    scriptPlatformAndStore(QJsonArray{}, QJsonArray{testing::categoryJson(QStringLiteral("me"))});
    auto sheet = singleSheet({QStringLiteral("me"), std::nullopt, std::nullopt});
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->findChild<QWidget *>(QStringLiteral("categorySelectEmpty")) != nullptr; }));
    EXPECT_TRUE(rowIds(sheet.get(), "categorySelectRow").isEmpty());
    // The empty view sits inside the refreshable list, so the pull still reaches the sheet.
    auto *refresher = sheet->findChild<EasyRefresher *>(QStringLiteral("categorySelectRefresher"));
    ASSERT_NE(refresher, nullptr);
    EXPECT_TRUE(refresher->isAncestorOf(sheet->findChild<QWidget *>(QStringLiteral("categorySelectEmpty"))));
    EXPECT_TRUE(refresher->phases().config().enableRefresh);
    sheet->requestRefresh();
    // The first store request came from opening the sheet, the second from the pull. The clock has
    // not moved, which is fine because no earlier pull has started the guard.
    ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == 2; }));
}

TEST_F(CategoryPickersTest, PullsWithinTheGuardAreDroppedWhileASearchAlwaysGoesOut)
{
    scriptPlatformAndStore(QJsonArray{}, testing::categoryArray(QStringLiteral("c"), 3));
    auto sheet = singleSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == 1; }));
    // The wait above ends as soon as the service has logged the request, which can be before the
    // sheet has handled the answer. This gives the first load time to settle before the pull.
    testing::spinFor(50);

    sheet->requestRefresh(); // the first pull: nothing to hold it back
    ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == 2; }));
    struct Step {
        qint64 after;
        int expected;
    };
    // Tests both sides of the 450 ms limit, counted from the pull accepted at 10,000. At 10,449
    // the pull is dropped and the count stays 2; at 10,450 it goes out and the count becomes 3.
    for (const Step step : {Step{449, 2}, Step{450, 3}}) {
        now = 10'000 + step.after;
        sheet->requestRefresh();
        // For the dropped pull the expected count is already true, so waitUntil alone would return
        // at once and miss a request sent by mistake. Spinning first gives such a request time to
        // show up.
        testing::spinFor(50);
        ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == step.expected; })) << step.after;
    }
    // This is 10,450, the time of the last pull that went through.
    const qint64 accepted = now;

    // A search 100 ms after the accepted pull is sent, and counts as the last refresh.
    now = accepted + 100;
    // The spaces around the word are deliberate: the name is expected in the query exactly as
    // typed, without trimming. The search must also start again from page 1.
    sheet->findChild<CustomTextField *>(QStringLiteral("categorySelectSearch"))->setText(QStringLiteral(" tea "));
    ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == 4; }));
    EXPECT_EQ(storeGets().last().queryValue(QStringLiteral("name")), QStringLiteral(" tea "));
    EXPECT_EQ(storeGets().last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    // The clock is now 10,999, which is 549 ms after the last accepted pull but only 449 ms after
    // the search at 10,550. The pull is dropped only if the search restarted the guard. One
    // millisecond later, at 11,000, it goes out.
    now = accepted + 100 + 449;
    sheet->requestRefresh();
    testing::spinFor(50);
    EXPECT_EQ(storeGets().size(), 4);
    now = accepted + 100 + 450;
    sheet->requestRefresh();
    ASSERT_TRUE(testing::waitUntil([&] { return storeGets().size() == 5; }));
    // A pull keeps the current search text; without it the refreshed list would no longer match
    // what the field shows.
    EXPECT_EQ(storeGets().last().queryValue(QStringLiteral("name")), QStringLiteral(" tea "));
}

TEST_F(CategoryPickersTest, TheFooterRetryAfterAFailedSecondPageAsksForPageTwoAgain)
{
    // Counts the requests for page 2 so that the handler can fail the first with a 500 and answer
    // the second. It is captured by reference, as the count has to survive between calls.
    int secondPages = 0;
    service.onHandler(QStringLiteral("GET"), QStringLiteral("categories"), [&](const FakeRequest &r) {
        if (r.queryValue(QStringLiteral("category_type")) == QLatin1String("platform"))
            return FakeResponse::ok(QJsonArray{});
        // Twenty records fill the page the picker asks for, so it has reason to believe a second
        // page exists.
        if (r.queryValue(QStringLiteral("page")) == QLatin1String("1"))
            return FakeResponse::ok(testing::categoryArray(QStringLiteral("c"), 20));
        return ++secondPages == 1 ? FakeResponse::failure(500, QStringLiteral("down"))
                                  : FakeResponse::ok(testing::categoryArray(QStringLiteral("c"), 5, 20));
    });
    auto sheet = singleSheet();
    ASSERT_TRUE(testing::waitUntil([&] { return rowIds(sheet.get(), "categorySelectRow").size() == 20; }));
    auto *refresher = sheet->findChild<EasyRefresher *>(QStringLiteral("categorySelectRefresher"));
    EasyRefreshController *controller = refresher->phases().controller();

    sheet->requestLoadMore(true);
    ASSERT_TRUE(testing::waitUntil([&] { return controller->footerPhase() == RefreshFooterPhase::failed; }));
    EXPECT_EQ(rowIds(sheet.get(), "categorySelectRow").size(), 20) << "the loaded page stays";
    // Page 2 was asked for but not loaded. The sheet must not count it as reached, or the retry
    // below would skip to page 3.
    EXPECT_EQ(storeGets().last().queryValue(QStringLiteral("page")), QStringLiteral("2"));

    // Within the guard the retry is dropped; after it, page 2 again (not 3).
    sheet->requestLoadMore(false);
    testing::spinFor(50);
    // The two requests are page 1 and the failed page 2. The clock has not moved since the
    // failure, so the retry falls inside the guard.
    EXPECT_EQ(storeGets().size(), 2);
    // Uses the sheet's own constant, so this step stays right if the guard's length changes.
    now += CategorySelectionSheet::repeatGuardMs;
    sheet->requestLoadMore(false);
    ASSERT_TRUE(testing::waitUntil([&] { return rowIds(sheet.get(), "categorySelectRow").size() == 25; }));
    EXPECT_EQ(storeGets().last().queryValue(QStringLiteral("page")), QStringLiteral("2"));
    // The retried page brought 5 records where 20 were asked for, giving 25 rows in all, and a
    // short page means there is nothing further to load.
    EXPECT_EQ(controller->footerPhase(), RefreshFooterPhase::noMore);
}

// The form's parent goes through the selector: the picker lists the platform's categories,
// a tap there becomes the parent that is sent, and closing the picker keeps the choice.
TEST_F(CategoryPickersTest, TheFormTakesItsParentFromThePickerAndKeepsItWhenThePickerIsClosed)
{
    scriptPlatformAndStore(QJsonArray{testing::categoryJson(QStringLiteral("pc-drinks"), QStringLiteral("Beverages"), QStringLiteral("platform"))},
                           testing::categoryArray(QStringLiteral("c"), 2));
    service.on(QStringLiteral("POST"), QStringLiteral("categories"), FakeResponse::ok(testing::categoryJson(QStringLiteral("n"))));
    // The form is a child of the anchor, so TearDown deletes it together with the anchor and
    // nothing here has to.
    auto *form = new CategoryFormPage(std::nullopt, repo, nullptr, anchor.get());
    form->resize(anchor->size());
    form->show();
    auto *field = form->findChild<CategorySelectorField *>();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->findChild<QLabel *>(QStringLiteral("categorySelectorText"))->text(),
              t("category.selection.select_parent_title"));
    EXPECT_FALSE(field->findChild<QToolButton *>(QStringLiteral("categorySelectorClear"))->isVisible());

    // Clicks the field and waits for a visible sheet with all three rows, one from the platform
    // and two from the store. It uses EXPECT because a gtest ASSERT cannot be used in a function
    // that returns a value, so callers check the result for null themselves.
    const auto openPicker = [&]() -> CategorySelectionSheet * {
        QTest::mouseClick(field, Qt::LeftButton);
        CategorySelectionSheet *sheet = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            sheet = anchor->findChild<CategorySelectionSheet *>();
            return sheet && sheet->isVisible() && rowIds(sheet, "categorySelectRow").size() == 3;
        }));
        return sheet;
    };
    CategorySelectionSheet *sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    // Platform categories are listed first, so the first row is pc-drinks.
    QWidget *platformRow = sheet->findChildren<QWidget *>(QStringLiteral("categorySelectRow")).first();
    QTest::mouseClick(platformRow, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return field->value().has_value(); }));
    EXPECT_EQ(field->findChild<QLabel *>(QStringLiteral("categorySelectorText"))->text(), QStringLiteral("Beverages"));
    EXPECT_TRUE(field->findChild<QToolButton *>(QStringLiteral("categorySelectorClear"))->isVisible());
    // The sheet must be gone before the picker is opened again, or findChild in openPicker could
    // return the old one.
    ASSERT_TRUE(testing::waitUntil([&] { return anchor->findChild<CategorySelectionSheet *>() == nullptr; }));

    sheet = openPicker();
    ASSERT_NE(sheet, nullptr);
    sheet->findChild<QToolButton *>(QStringLiteral("categorySelectClose"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return anchor->findChild<CategorySelectionSheet *>() == nullptr; }));
    EXPECT_EQ(field->value()->id, QStringLiteral("pc-drinks"));

    form->findChild<CustomTextField *>(QStringLiteral("categoryFormName"))->setText(QStringLiteral("Iced tea"));
    form->findChild<PrimaryElevatedButton *>(QStringLiteral("categoryFormSubmit"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("POST"), QStringLiteral("categories")) == 1; }));
    const QJsonObject body = service.requestsTo(QStringLiteral("POST"), QStringLiteral("categories"))[0].jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("parent_category_id")).toString(), QStringLiteral("pc-drinks"));
    // The total catches a field that is added to or lost from the request, which the check on the
    // parent id alone would not notice.
    EXPECT_EQ(body.size(), 12);
}

// Adds the multi-selection sheet to the same setup. Each GET for categories gets the same 15
// records whatever its query, fewer than the 20 the sheet asks for, so one page is the whole list.
class CategoryMultiPickerTest : public CategoryPickersTest {
protected:
    void SetUp() override
    {
        CategoryPickersTest::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("categories"), FakeResponse::ok(testing::categoryArray(QStringLiteral("c"), 15)));
    }
    // Builds a record as a caller might hold it, with an id, a name and a creation time; the other
    // fields keep their defaults. This lets tests tell a returned record apart from the service's
    // fuller one with the same id.
    static CategoryModel idAndName(const QString &id, const QString &name)
    {
        CategoryModel c;
        c.id = id;
        c.name = name;
        c.createdAt = QDateTime::currentDateTime();
        return c;
    }
    // Opens the sheet and returns it only after waiting for the 15 tiles, so tests can look up
    // tiles straight away. A timeout is recorded as a failure but does not stop the test, because
    // EXPECT is used here.
    std::unique_ptr<CategoryMultiSelectionSheet> multiSheet(QList<CategoryModel> initial)
    {
        auto sheet = std::make_unique<CategoryMultiSelectionSheet>(anchor.get(), std::move(initial),
                                                                   CategoryMultiSelectionSheet::maxSelection, repo);
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->open();
        EXPECT_TRUE(testing::waitUntil([&] { return rowIds(sheet.get(), "categoryMultiTile").size() == 15; }));
        return sheet;
    }
    // Returns null when no tile has this id, and callers use the result without checking, so pass
    // only ids that are in the service's list.
    static QWidget *tile(CategoryMultiSelectionSheet *sheet, const QString &id)
    {
        for (QWidget *t : sheet->findChildren<QWidget *>(QStringLiteral("categoryMultiTile")))
            if (t->property("categoryId").toString() == id)
                return t;
        return nullptr;
    }
    static QString counter(CategoryMultiSelectionSheet *sheet)
    {
        return sheet->findChild<QLabel *>(QStringLiteral("categoryMultiCounter"))->text();
    }
    static QPushButton *confirm(CategoryMultiSelectionSheet *sheet)
    {
        return sheet->findChild<QPushButton *>(QStringLiteral("categoryMultiConfirm"));
    }
};

TEST_F(CategoryMultiPickerTest, AsksForTwentyStoreOrPlatformCategoriesWithoutAPlatformRequest)
{
    auto sheet = multiSheet({});
    ASSERT_EQ(gets().size(), 1);
    EXPECT_EQ(gets()[0].queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    EXPECT_FALSE(gets()[0].query.hasQueryItem(QStringLiteral("category_type")));
    // With nothing selected the selection bar is hidden and the confirm button is disabled, its
    // text asking for at least one pick.
    EXPECT_FALSE(sheet->findChild<QWidget *>(QStringLiteral("categoryMultiSelectionBar"))->isVisible());
    EXPECT_FALSE(confirm(sheet.get())->isEnabled());
    EXPECT_EQ(confirm(sheet.get())->text(), t("category.multi_selection.confirm_select_min"));
    // A short page: the footer is told there is nothing more.
    auto *refresher = sheet->findChild<EasyRefresher *>(QStringLiteral("categoryMultiRefresher"));
    // The phase is still idle because no further page was ever requested. The end of the list
    // shows in the config's hasMore, unlike the single picker's test, where a finished load leaves
    // the phase at noMore.
    EXPECT_EQ(refresher->phases().controller()->footerPhase(), RefreshFooterPhase::idle);
    EXPECT_FALSE(refresher->phases().config().hasMore);
}

TEST_F(CategoryMultiPickerTest, TheEleventhPickWarnsAndTheTilesOfTheRestAreDisabled)
{
    QList<CategoryModel> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(idAndName(QStringLiteral("c%1").arg(i), QStringLiteral("Category %1").arg(i)));
    auto sheet = multiSheet(ten);
    EXPECT_EQ(counter(sheet.get()), QStringLiteral("10/10"));
    // At the limit only unselected tiles are disabled. A selected one such as c3 stays enabled so
    // that it can still be unticked.
    EXPECT_FALSE(tile(sheet.get(), QStringLiteral("c10"))->isEnabled());
    EXPECT_TRUE(tile(sheet.get(), QStringLiteral("c3"))->isEnabled());

    // The tile for c10 is disabled and would ignore a click, so toggle is called directly to reach
    // the limit check inside the sheet.
    sheet->toggle(CategoryModel::fromJson(testing::categoryJson(QStringLiteral("c10"))));
    EXPECT_EQ(sheet->selected().size(), 10);
    const auto toasts = AppMessageOverlay::of(AppMessage::anchorFor(sheet.get()))->toasts();
    ASSERT_FALSE(toasts.isEmpty());
    bool warned = false;
    for (QWidget *toast : toasts)
        for (QLabel *label : toast->findChildren<QLabel *>())
            warned = warned || label->text() == t("category.multi_selection.max_allowed", {{"max", QStringLiteral("10")}});
    EXPECT_TRUE(warned);

    // Removing one through its chip frees a place and unticks its tile.
    QList<QToolButton *> removes = sheet->findChildren<QToolButton *>(QStringLiteral("categoryMultiChipRemove"));
    ASSERT_EQ(removes.size(), 10);
    // The chips follow the order of the selection, which starts at c0, so index 3 removes c3.
    removes[3]->click();
    ASSERT_TRUE(testing::waitUntil([&] { return sheet->selected().size() == 9; }));
    EXPECT_EQ(counter(sheet.get()), QStringLiteral("9/10"));
    EXPECT_FALSE(tile(sheet.get(), QStringLiteral("c3"))->findChild<QCheckBox *>()->isChecked());
    EXPECT_TRUE(tile(sheet.get(), QStringLiteral("c10"))->isEnabled());
    EXPECT_EQ(confirm(sheet.get())->text(), t("category.multi_selection.confirm_multi", {{"count", QStringLiteral("9")}}));
    QTest::mouseClick(tile(sheet.get(), QStringLiteral("c10")), Qt::LeftButton);
    // A new pick goes to the end of the selection and does not take the place that c3 left.
    EXPECT_EQ(sheet->selected().last().id, QStringLiteral("c10"));
    EXPECT_EQ(counter(sheet.get()), QStringLiteral("10/10"));
}

// The limit applies to adding, not to what the caller passes in. Twelve records against a limit of
// ten are all shown, the counter reads 12/10, c13 is refused, and confirming returns all twelve in
// their order.
TEST_F(CategoryMultiPickerTest, AnOversizedInitialSelectionIsShownAndReturnedWhole)
{
    QList<CategoryModel> twelve;
    for (int i = 0; i < 12; ++i)
        twelve.append(idAndName(QStringLiteral("c%1").arg(i), QStringLiteral("Category %1").arg(i)));
    auto sheet = multiSheet(twelve);
    EXPECT_EQ(counter(sheet.get()), QStringLiteral("12/10"));
    EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("categoryMultiChip")).size(), 12);
    sheet->toggle(CategoryModel::fromJson(testing::categoryJson(QStringLiteral("c13"))));
    EXPECT_EQ(sheet->selected().size(), 12);
    confirm(sheet.get())->click();
    ASSERT_TRUE(sheet->confirmed().has_value());
    EXPECT_EQ(*sheet->confirmed(), twelve);
}

// The id alone decides which tile is ticked. The record handed back is the caller's own, still
// named Old name, and is not replaced by the loaded c2.
TEST_F(CategoryMultiPickerTest, AnIdAndNameRecordIsTickedAndReturnedAsGiven)
{
    const CategoryModel given = idAndName(QStringLiteral("c2"), QStringLiteral("Old name"));
    auto sheet = multiSheet({given});
    EXPECT_TRUE(tile(sheet.get(), QStringLiteral("c2"))->findChild<QCheckBox *>()->isChecked());
    EXPECT_FALSE(tile(sheet.get(), QStringLiteral("c1"))->findChild<QCheckBox *>()->isChecked());
    EXPECT_EQ(counter(sheet.get()), QStringLiteral("1/10"));
    EXPECT_EQ(confirm(sheet.get())->text(), t("category.multi_selection.confirm_single", {{"count", QStringLiteral("1")}}));
    confirm(sheet.get())->click();
    ASSERT_TRUE(sheet->confirmed().has_value());
    ASSERT_EQ(sheet->confirmed()->size(), 1);
    EXPECT_EQ(sheet->confirmed()->first(), given);
}

TEST_F(CategoryMultiPickerTest, ShowReturnsNothingWhenClosedAndTheConfirmedListOtherwise)
{
    const auto run = [&](bool confirmIt) {
        // The outer optional tells whether the coroutine has finished, the inner one is what
        // show() returned. Both are needed because closing the sheet is a finished run with no
        // list.
        std::optional<std::optional<QList<CategoryModel>>> result;
        // The lambda is kept in a named variable because the coroutine reaches its captures
        // through the lambda object, which therefore has to live until the coroutine ends.
        auto task = [&]() -> QCoro::Task<> {
            result = co_await CategoryMultiSelectionSheet::show(anchor.get(), {idAndName(QStringLiteral("c1"), QStringLiteral("One"))});
        };
        auto started = task();
        CategoryMultiSelectionSheet *sheet = nullptr;
        EXPECT_TRUE(testing::waitUntil([&] {
            sheet = anchor->findChild<CategoryMultiSelectionSheet *>();
            return sheet && rowIds(sheet, "categoryMultiTile").size() == 15;
        }));
        if (confirmIt)
            confirm(sheet)->click();
        else
            sheet->findChild<QToolButton *>(QStringLiteral("categoryMultiClose"))->click();
        EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
        // Sees the task through to its end before result and the lambda it refers to go out of
        // scope.
        testing::await(std::move(started));
        return result.value_or(std::nullopt);
    };
    EXPECT_FALSE(run(false).has_value());
    const auto confirmed = run(true);
    ASSERT_TRUE(confirmed.has_value());
    EXPECT_EQ(confirmed->first().name, QStringLiteral("One"));
}

} // namespace
} // namespace zv
