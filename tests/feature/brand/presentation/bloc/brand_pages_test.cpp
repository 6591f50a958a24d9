/*
 * Drives the brand list, the brand form and the selection sheet as real widgets, and judges them
 * by the requests that reach a scripted service and by what the widgets then show. The fixture
 * puts bloc factories into the service locator before a page is built and takes them out once the
 * page is gone. Answers arrive through the event loop, so tests poll with waitUntil for what must
 * happen and spin for a fixed time where nothing more may happen.
 */
#include "../../brand_fixture.h"
#include "core/di/service_locator.h"
#include "core/network/api_client.h"
#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "feature/brand/presentation/bloc/brand_bloc.h"
#include "feature/brand/presentation/pages/brand_form_page.h"
#include "feature/brand/presentation/pages/brand_list_page.h"
#include "feature/brand/presentation/widgets/brand_selection_sheet.h"
#include "shared/bloc/refresh_bloc.h"
#include "shared/widgets/app_search_text_field.h"
#include "shared/widgets/custom_buttons.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/sheet_host.h"
#include "support/applied_theme.h"
#include "support/wait.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

TEST(BrandListLayoutTest, ColumnsByWidth)
{
    // The cases sit on both sides of each step: 950 still gives three columns and 949 two; 600
    // still gives two and 599 one.
    const std::pair<int, int> cases[] = {{1366, 3}, {950, 3}, {949, 2}, {600, 2}, {599, 1}, {280, 1}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(BrandListPage::columnsFor(width), columns) << width;
}

class BrandPagesTest : public testing::BrandServiceFixture {
protected:
    void SetUp() override
    {
        BrandServiceFixture::SetUp();
        sl().registerFactory<BrandBloc>([this] { return std::make_shared<BrandBloc>(repo); });
        sl().registerFactory<RefreshBloc>([] { return std::make_shared<RefreshBloc>(); });
        // The handler ignores the query, so a search gets the same three brands back; search tests
        // must look at the request and not at the cards.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("brands"), [](const FakeRequest &) {
            QJsonObject answer = testing::brandPageAnswer(0, 2, 3);
            QJsonArray data = answer.value(QStringLiteral("data")).toArray();
            data.append(testing::brandJson(QStringLiteral("p"), QStringLiteral("Siem Reap Crafts"), QStringLiteral("pending")));
            answer.insert(QStringLiteral("data"), data);
            return FakeResponse::body(200, answer);
        });
    }
    void TearDown() override
    {
        // The page goes first, while the factories, the repository and the service it works with
        // still exist.
        page.reset();
        sl().unregister<BrandBloc>();
        sl().unregister<RefreshBloc>();
        BrandServiceFixture::TearDown();
    }
    // Returns once three cards stand, so the first load has been answered and gets() already holds
    // one request.
    void openList()
    {
        page = std::make_unique<BrandListPage>(nullptr, nullptr);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(testing::waitUntil([this] { return page->findChildren<QWidget *>(QStringLiteral("brandCard")).size() == 3; }));
    }
    QList<FakeRequest> gets() const { return service.requestsTo(QStringLiteral("GET"), QStringLiteral("brands")); }

    std::unique_ptr<BrandListPage> page;
};

// Counts run over the whole test: one request for the opening load, two after typing ab, three
// after clearing.
TEST_F(BrandPagesTest, SearchSendsOneRequestAndClearingSendsAtOnce)
{
    openList();
    auto *search = page->findChild<AppSearchTextField *>(QStringLiteral("brandListSearch"));
    QTest::keyClicks(search->lineEdit(), QStringLiteral("ab"));
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 2; }));
    // The wait above ends at the first moment there are two requests; this pause gives a request
    // per keystroke time to show up as a third.
    testing::spinFor(100);
    ASSERT_EQ(gets().size(), 2);
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("name")), QStringLiteral("ab"));
    EXPECT_EQ(gets().last().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    search->clear();
    ASSERT_TRUE(testing::waitUntil([this] { return gets().size() == 3; }));
    EXPECT_FALSE(gets().last().query.hasQueryItem(QStringLiteral("name")));
}

TEST_F(BrandPagesTest, APendingBrandCarriesARedTag)
{
    openList();
    for (QWidget *card : page->findChildren<QWidget *>(QStringLiteral("brandCard"))) {
        if (card->property("brandId").toString() != QLatin1String("p"))
            continue;
        auto *tag = card->findChild<QLabel *>(QStringLiteral("brandStatusTag"));
        EXPECT_EQ(tag->text(), t("common.status.pending"));
        // The colour is looked for as text in the style sheet, and the match is case-sensitive, so
        // #F44336 would fail.
        EXPECT_TRUE(tag->styleSheet().contains(QStringLiteral("#f44336")));
    }
}

// The edit right is checked even where no permission holder was handed in: the list fails closed.
TEST_F(BrandPagesTest, WithoutAPermissionHolderATapOpensNoForm)
{
    QStackedWidget host;
    Navigator navigator(&host, [](const RouteSettings &) { return new QWidget; }, QStringLiteral("/"));
    page = std::make_unique<BrandListPage>(&navigator, nullptr);
    page->resize(1000, 700);
    page->show();
    ASSERT_TRUE(testing::waitUntil([this] { return page->findChildren<QWidget *>(QStringLiteral("brandCard")).size() == 3; }));
    const int before = navigator.depth();
    QWidget *card = page->findChildren<QWidget *>(QStringLiteral("brandCard")).first();
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, 10));
    // That nothing opens cannot be waited for, so the event loop runs for a while before the depth
    // is compared.
    testing::spinFor(50);
    EXPECT_EQ(navigator.depth(), before);
    EXPECT_TRUE(host.findChildren<BrandFormPage *>().isEmpty());
    // The page was given the address of navigator, a local. The fixture would keep the page past
    // the end of the test, so it is destroyed here first.
    page.reset();
}

TEST_F(BrandPagesTest, APendingBrandKeepsItsStatusUnlessTheSwitchIsMoved)
{
    service.on(QStringLiteral("PUT"), QStringLiteral("brands/*"), FakeResponse::ok(testing::brandJson(QStringLiteral("p"))));
    Brand pending = Brand::fromJson(testing::brandJson(QStringLiteral("p"), QStringLiteral("Siem Reap Crafts"), QStringLiteral("pending")));
    auto form = std::make_unique<BrandFormPage>(pending, std::make_shared<BrandBloc>(repo), nullptr);
    auto *active = form->findChild<QCheckBox *>(QStringLiteral("brandFormActive"));
    // The switch knows only on and off, so a pending brand starts as off although its status is
    // not inactive.
    EXPECT_FALSE(active->isChecked());
    auto *submit = form->findChild<PrimaryElevatedButton *>(QStringLiteral("brandFormSubmit"));
    submit->click();
    submit->click(); // a press while saving does nothing
    // Waiting for at least one, not exactly one, lets a double save reach the exact count below
    // and fail there with its number.
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("brands/*")) >= 1; }));
    testing::spinFor(100);
    ASSERT_EQ(service.countOf(QStringLiteral("PUT"), QStringLiteral("brands/*")), 1);
    EXPECT_EQ(service.requestsTo(QStringLiteral("PUT"), QStringLiteral("brands/*")).last().jsonObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("pending"));

    form = std::make_unique<BrandFormPage>(pending, std::make_shared<BrandBloc>(repo), nullptr);
    active = form->findChild<QCheckBox *>(QStringLiteral("brandFormActive"));
    // Starting from off, setChecked(false) alone would change nothing and emit no toggled signal.
    // Going on and back ends in the same position as before, yet the form must now send inactive:
    // the move counts, not the end position.
    active->setChecked(true);
    active->setChecked(false);
    form->findChild<PrimaryElevatedButton *>(QStringLiteral("brandFormSubmit"))->click();
    ASSERT_TRUE(testing::waitUntil([this] { return service.countOf(QStringLiteral("PUT"), QStringLiteral("brands/*")) == 2; }));
    EXPECT_EQ(service.requestsTo(QStringLiteral("PUT"), QStringLiteral("brands/*")).last().jsonObject().value(QStringLiteral("status")).toString(),
              QStringLiteral("inactive"));
}

// The form pushed in a main window at 1024x700: a typed name is not thrown away by Esc unasked;
// Discard leaves, and a form left untouched goes at once.
TEST_F(BrandPagesTest, EscAsksBeforeATypedNameIsThrownAway)
{
    testing::AppliedTheme theme;
    QMainWindow window;
    SheetHost host{&window};
    window.resize(1024, 700);
    auto *stack = new QStackedWidget;
    window.setCentralWidget(stack);
    auto *navigator = new Navigator(stack, [](const RouteSettings &) { return nullptr; }, QStringLiteral("/"), &window);
    (void)navigator->pushPage(new QLabel(QStringLiteral("Brands")), RouteSettings{QStringLiteral("/brands"), {}});
    window.show();
    QApplication::setActiveWindow(&window);
    // A dialog that was closed but still hangs on the window counts as not asking, hence the check
    // for visibility.
    auto asking = [&]() -> QDialog * {
        auto *question = window.findChild<QDialog *>(QStringLiteral("discardInputDialog"));
        return question && question->isVisible() ? question : nullptr;
    };
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed);
        // QPointer turns null once the page is deleted, so the comparisons after leaving never use
        // a stale address.
        QPointer<BrandFormPage> form = new BrandFormPage(std::nullopt, std::make_shared<BrandBloc>(repo), nullptr);
        (void)navigator->pushPage(form, RouteSettings{QStringLiteral("/brands/new"), {}});
        auto *name = form->findChild<CustomTextField *>(QStringLiteral("brandFormName"))->findChild<QLineEdit *>();
        ASSERT_TRUE(testing::waitUntil([&] { return name->isVisible(); }));
        name->setFocus();
        ASSERT_TRUE(testing::waitUntil([&] { return name->hasFocus(); }));
        if (typed)
            QTest::keyClicks(name, QStringLiteral("Angkor Weave"));
        QTest::keyClick(name, Qt::Key_Escape);
        if (typed) {
            QDialog *question = nullptr;
            ASSERT_TRUE(testing::waitUntil([&] { return (question = asking()) != nullptr; }));
            EXPECT_EQ(navigator->currentPage(), form.data());
            QTest::mouseClick(question->findChild<QPushButton *>(QStringLiteral("discardInputConfirm")), Qt::LeftButton);
        }
        ASSERT_TRUE(testing::waitUntil([&] { return navigator->currentPage() != form.data(); }));
        EXPECT_FALSE(asking());
        testing::spinFor(20);
    }
}

// Picks through the real sheet as a user does and awaits what show() hands back; the sheet is
// deleted on close, so the answer must outlive it.
TEST_F(BrandPagesTest, ShowHandsBackTheTappedBrandAndNothingWhenSkipped)
{
    sl().registerSingleton<ApiClient>(client);
    QWidget anchor;
    anchor.resize(900, 700);
    anchor.show();
    const auto run = [&](bool pick) {
        // The outer optional tells whether show() has answered, the inner one is the answer: a
        // skip ends as a filled outer with an empty inner, which a single optional could not tell
        // from still waiting.
        std::optional<std::optional<Brand>> result;
        // A coroutine lambda reads its captures from the lambda object, so task has to stay alive
        // as long as started does; both are locals of run. QCoro starts it at once, up to the
        // first suspension.
        auto task = [&]() -> QCoro::Task<> { result = co_await BrandSelectionSheet::show(&anchor, std::nullopt); };
        auto started = task();
        QList<QWidget *> rows;
        // Sheet and rows are looked up afresh on each poll, since the rows exist only after the
        // brands have arrived.
        EXPECT_TRUE(testing::waitUntil([&] {
            auto *sheet = anchor.findChild<BrandSelectionSheet *>();
            rows = sheet ? sheet->findChildren<QWidget *>(QStringLiteral("brandSelectRow")) : QList<QWidget *>();
            return rows.size() == 3 && rows.at(1)->isVisible();
        }));
        // run returns a value, so ASSERT macros cannot be used in it; this return keeps rows.at(1)
        // from reading past a short list.
        if (rows.size() != 3)
            return result.value_or(std::nullopt);
        if (pick)
            QTest::mouseClick(rows.at(1), Qt::LeftButton, {}, rows.at(1)->rect().center());
        else
            QTest::mouseClick(anchor.findChild<QPushButton *>(QStringLiteral("brandSelectSkip")), Qt::LeftButton);
        EXPECT_TRUE(testing::waitUntil([&] { return result.has_value(); }));
        // The sheet must be gone before the next run, or findChild could pick the old one.
        EXPECT_TRUE(testing::waitUntil([&] { return anchor.findChild<BrandSelectionSheet *>() == nullptr; }));
        return result.value_or(std::nullopt);
    };
    EXPECT_EQ(run(false), std::nullopt);
    const std::optional<Brand> picked = run(true);
    // Unregistered before the ASSERT below, which would leave the test early and keep the client
    // in the locator for later tests.
    sl().unregister<ApiClient>();
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(picked->id, QStringLiteral("b1"));
}

} // namespace
} // namespace zv
