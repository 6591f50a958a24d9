/*
 * Drives a ProductListPage through fakes and checks what it shows, what it asks the repository for
 * and how it reacts when its sub-pages close. Repository calls stay pending until a test answers
 * or refuses them by index, sub-page coroutines wait in a HeldResult until a value is given, and
 * the search debounce reads a clock that tests move by hand. A typical test opens the page,
 * settles the first load, acts through clicks or bloc events, then inspects the recorded calls.
 * Call indexes run over one list shared by the pages of a test, so tests that open several pages
 * clear that list or count from its size.
 */
#include "feature/product/presentation/pages/product_list_page.h"

#include "../fake_product_repository_test.h"
#include "core/services/translator.h"
#include "feature/category/domain/repositories/category_repository.h"
#include "feature/category/presentation/bloc/category_bloc.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "feature/product/presentation/bloc/product_list/product_list_bloc.h"
#include "feature/product/presentation/widgets/product_cards_view.h"
#include "feature/product/presentation/widgets/product_filter_sheet.h"
#include "feature/product/presentation/widgets/product_grid_card.h"
#include "feature/product/presentation/widgets/product_list_card.h"
#include "shared/widgets/easy_refresher.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/loading_error.h"
#include "support/plain_text_check.h"
#include "support/screenshot.h"
#include "support/toast_texts.h"
#include "support/wait.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace zv::testing {
namespace {

// Records the queries it gets and serves the prepared list for page 1 alone. Later pages come back
// empty, so a loader that keeps asking for more pages comes to an end.
class ListPageCategories final : public CategoryRepository {
public:
    QList<CategoryListQuery> queries;
    QList<CategoryModel> answer;
    QCoro::Task<QList<CategoryModel>> getCategories(CategoryListQuery query) override
    {
        queries.append(query);
        co_return query.page == 1 ? answer : QList<CategoryModel>{};
    }
    // This and the two methods below are plain functions that throw at the call itself, not inside
    // a task. A page that began to use them would fail loudly instead of working on made-up data.
    QCoro::Task<CategoryModel> getCategory(QString) override { throw std::logic_error("unused"); }
    QCoro::Task<CategoryModel> createCategory(CategoryCreateRequest) override { throw std::logic_error("unused"); }
    QCoro::Task<CategoryModel> updateCategory(QString, CategoryUpdateRequest) override
    {
        throw std::logic_error("unused");
    }
};

// Stands in for the gallery and calls back before pickFromGallery returns, so a test can check the
// outcome straight after the click that led here.
class ListPagePicker final : public ImagePicker {
public:
    // Handed to the callback as it is. It is empty until a test sets a path, and it is not used
    // up, so a second pick would give the same file.
    std::optional<QString> next;
    int opened = 0;
    void pickFromGallery(QWidget *, Done done) override
    {
        ++opened;
        done(next);
    }
};

// A result held until the test gives it, for the detail, creation and scanner pages.
template <class T> struct HeldResult {
    // Handle of the suspended coroutine, null when nothing waits. There is room for one waiter: a
    // second await before give would overwrite the first handle, and that coroutine would not be
    // resumed.
    std::coroutine_handle<> waiting{};
    // Decides whether an await suspends. It stays set after a give, so whoever awaits again must
    // reset it first or will get the old result at once.
    std::optional<T> value;
    int opened = 0;
    QStringList arguments;
    bool await_ready() const noexcept { return value.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) { waiting = handle; }
    // Returns a copy and leaves the stored value in place. It relies on give having filled the
    // value before resuming, since an empty optional must not be dereferenced.
    T await_resume() const { return *value; }
    void give(T result)
    {
        value = std::move(result);
        // The handle is cleared before resuming, because the resumed coroutine may run on and
        // await this object again. Clearing it afterwards would wipe out the new waiter. With
        // nothing waiting, give just stores the value and the next await completes without
        // suspending.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// Makes an active product priced 2.5 with a single inventory entry. Passing a stock of 0 gives the
// out-of-stock case; the id is also part of the name, which keeps the products of one list apart.
Product listPageProduct(const QString &id, double stock = 10)
{
    Product product;
    product.id = id;
    product.name = QStringLiteral("កាហ្វេ ") + id;
    product.status = ProductStatus::active;
    product.sellingPrice = 2.5;
    product.inventories = QList<InventoryEmbed>{{.quantity = stock}};
    return product;
}

// Owns the fakes and hands them to the page, so a test steers the page from one side and reads
// what was recorded on the other.
class ProductListPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Translated texts only for the pictures: other tests read the keys.
        if (qEnvironmentVariableIsSet("ZV_SCREENSHOT_DIR"))
            Translator::instance().load();
        // Two categories with different ids. Tests that open the filter sheet wait until the
        // category bloc holds exactly two, so changing this count means changing those waits too.
        categories->answer = {CategoryModel{}, CategoryModel{}};
        categories->answer[0].id = QStringLiteral("c1");
        categories->answer[0].name = QStringLiteral("ភេសជ្ជៈ Drinks");
        categories->answer[1].id = QStringLiteral("c2");
        categories->answer[1].name = QStringLiteral("Snacks");
    }

    // Wires the page to the fixture's fakes. The callbacks capture this, so a page must be gone
    // before the fixture is; the tests keep their pages local to the test body, which ensures it.
    // Without a permissions argument the page gets a null cubit, which the create button test
    // relies on.
    ProductListPageDeps deps(PermissionCubit *permissions = nullptr)
    {
        ProductListPageDeps d;
        d.repository = repo;
        d.categories = categories;
        d.permissions = permissions;
        d.picker = picker;
        // Reads the field at the time of the call, so a test that adds to clock moves the page's
        // time without any real waiting.
        d.now = [this] { return clock; };
        d.openDetail = [this](Navigator *, QString id, QString tag) -> QCoro::Task<QVariant> {
            // Arguments and counter are set before the coroutine suspends, so a test can check
            // them right after the click while the detail page still counts as open.
            detail->arguments = {id, tag};
            ++detail->opened;
            // Drops the result of an earlier visit. Otherwise the second opening in a test would
            // finish at once with the first answer instead of waiting for give.
            detail->value.reset();
            co_return co_await *detail;
        };
        d.openCreate = [this](Navigator *) -> QCoro::Task<QVariant> {
            ++create->opened;
            create->value.reset();
            co_return co_await *create;
        };
        d.scanBarcode = [this](Navigator *) -> QCoro::Task<std::optional<QString>> {
            ++scanner->opened;
            scanner->value.reset();
            co_return co_await *scanner;
        };
        d.openLabel = [this](QWidget *, const Product &product) { labelled.append(product.id); };
        return d;
    }

    // Shows the page and waits for a product request. The wait ends on any recorded call, so it
    // marks this page's own first load just when the call list starts out empty; that is why
    // several loops clear the list before opening the next page.
    std::unique_ptr<ProductListPage> openPage(int width = 1366, int height = 768, PermissionCubit *permissions = nullptr)
    {
        auto page = std::make_unique<ProductListPage>(deps(permissions), nullptr);
        page->resize(width, height);
        page->show();
        EXPECT_TRUE(waitUntil([&] { return !repo->calls.isEmpty(); }));
        return page;
    }

    // Shared pointers, because the page's dependencies hold the same objects. What the page does
    // to them is visible here, and they stay alive while either side still needs them.
    std::shared_ptr<HeldProductRepository> repo = std::make_shared<HeldProductRepository>();
    std::shared_ptr<ListPageCategories> categories = std::make_shared<ListPageCategories>();
    std::shared_ptr<ListPagePicker> picker = std::make_shared<ListPagePicker>();
    std::shared_ptr<HeldResult<QVariant>> detail = std::make_shared<HeldResult<QVariant>>();
    std::shared_ptr<HeldResult<QVariant>> create = std::make_shared<HeldResult<QVariant>>();
    std::shared_ptr<HeldResult<std::optional<QString>>> scanner = std::make_shared<HeldResult<std::optional<QString>>>();
    QStringList labelled;
    // The page's notion of now, starting at 0. Search tests add 300 and then tick the debounce by
    // hand; moving the clock alone sends nothing.
    qint64 clock = 0;
};

TEST_F(ProductListPageTest, TheFirstFrameLoadsProductsAndTheStoreCategories)
{
    auto page = openPage();
    // Exactly one request, so opening the page must not load the products twice.
    ASSERT_EQ(repo->calls.size(), 1);
    EXPECT_EQ(repo->last()->query.page, 1);
    // openPage waits for the product request, not for the category one, so this needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return !categories->queries.isEmpty(); }));
    const CategoryListQuery &query = categories->queries.first();
    EXPECT_EQ(query.page, 1);
    EXPECT_EQ(query.limit, 100);
    EXPECT_EQ(query.sortBy, QStringLiteral("created_at"));
    EXPECT_EQ(query.sortOrder, QStringLiteral("desc"));
    // No type is set, so the request covers categories of whatever type.
    EXPECT_FALSE(query.categoryType.has_value());
}

TEST_F(ProductListPageTest, TheContentFollowsTheStateAndTellsTheRefresherHowLoadsEnded)
{
    auto page = openPage();
    ProductCardsView *cards = page->cardsView();
    // Looked up by object name. The footer and header phases read from it below are how the test
    // sees what the refresher was told about each load.
    auto *refresher = page->findChild<EasyRefresher *>(QStringLiteral("productListRefresher"));
    EXPECT_NE(qobject_cast<LoadingWidget *>(cards->message()), nullptr);

    // Calls are numbered in the order they were made: 0 is the first load, 1 the retry, 2 the
    // failed refresh and 3 the last refresh. The checks follow without a wait, so settling a call
    // has to update the page before refuse or answer returns.
    repo->refuse(0);
    ASSERT_NE(qobject_cast<ErrorView *>(cards->message()), nullptr);
    EXPECT_EQ(refresher->phases().controller()->footerPhase(), RefreshFooterPhase::failed);

    // Retry loads again; a short page is the last one.
    page->bloc().add(ProductListLoad{});
    ASSERT_EQ(repo->calls.size(), 2);
    repo->answer(1, {listPageProduct(QStringLiteral("a")), listPageProduct(QStringLiteral("b"))});
    EXPECT_EQ(cards->message(), nullptr);
    EXPECT_EQ(cards->listCards().size(), 2);
    EXPECT_EQ(refresher->phases().controller()->footerPhase(), RefreshFooterPhase::noMore);

    // A refresh keeps the rows on screen, and so does its failure.
    page->bloc().add(ProductListRefresh{});
    EXPECT_EQ(cards->listCards().size(), 2);
    repo->refuse(2);
    EXPECT_EQ(cards->message(), nullptr);
    EXPECT_EQ(cards->listCards().size(), 2);
    EXPECT_EQ(refresher->phases().controller()->headerPhase(), RefreshHeaderPhase::failed);

    page->bloc().add(ProductListRefresh{});
    repo->answer(3, {});
    // With no rows left to keep, an empty refresh result replaces the list by the empty message,
    // in contrast to the failed refresh above, which kept both rows.
    EXPECT_EQ(cards->message()->objectName(), QStringLiteral("productListEmpty"));
}

TEST_F(ProductListPageTest, ARowOpensTheProductAndOnlyATrueCloseRefreshes)
{
    auto page = openPage();
    repo->answer(0, {listPageProduct(QStringLiteral("p1"))});
    // value(0) yields a null pointer for an empty list, so the assertion below reports a failure
    // where first() would be undefined.
    ProductListCard *row = page->cardsView()->listCards().value(0);
    ASSERT_NE(row, nullptr);
    // Clicks the row itself near its top left corner. The label button is a child widget further
    // along the row and handles its own clicks, as the end of this test shows.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(detail->opened, 1);
    EXPECT_EQ(detail->arguments, (QStringList{QStringLiteral("p1"), QStringLiteral("product_image_p1")}));
    // An invalid QVariant converts to false, which stands for a detail page closed without a
    // change. The call count stays at 1.
    detail->give(QVariant());
    EXPECT_EQ(repo->calls.size(), 1);

    QTest::mouseClick(page->cardsView()->listCards().value(0), Qt::LeftButton, {}, QPoint(20, 20));
    // True reports a change, so the page asks for the list again and the count goes from 1 to 2.
    // That new request is call 1, answered next.
    detail->give(true);
    EXPECT_EQ(repo->calls.size(), 2);

    // The label icon opens the label sheet for that product, not the detail page.
    repo->answer(1, {listPageProduct(QStringLiteral("p1"))});
    auto *label = page->cardsView()->listCards().value(0)->findChild<QToolButton *>(QStringLiteral("productCardLabel"));
    ASSERT_NE(label, nullptr);
    label->click();
    EXPECT_EQ(labelled, QStringList{QStringLiteral("p1")});
    // Still 2 from the two row clicks, which shows that the click on the label button did not
    // reach the row as well.
    EXPECT_EQ(detail->opened, 2);
}

TEST_F(ProductListPageTest, GridModeShowsTilesInColumnsByWindowWidth)
{
    // One width for each column count under test: 1366 gives 6 columns, 949 gives 4 and 599 gives
    // 2. The windows share a height, so width is what makes the difference.
    for (const auto &[width, columns] : {std::pair{1366, 6}, std::pair{949, 4}, std::pair{599, 2}}) {
        repo->calls.clear();
        auto page = openPage(width, 760);
        QList<Product> products;
        // Odd products have a stock of 0 and even ones 5, so the tiles at positions 0 and 1 are an
        // in-stock and an out-of-stock neighbour for the colour checks below.
        for (int i = 0; i < 12; ++i)
            products.append(listPageProduct(QString::number(i), i % 2 ? 0 : 5));
        repo->answer(0, products);
        // A new page starts in list mode, so one click on the view button is enough to reach the
        // grid.
        QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("productListViewMode")), Qt::LeftButton);
        ProductCardsView *cards = page->cardsView();
        EXPECT_EQ(cards->mode(), ProductCardsView::Mode::grid);
        EXPECT_EQ(cards->columnCount(), columns) << width;
        ASSERT_FALSE(cards->gridCards().isEmpty());
        // An upper bound only: the view may hold fewer tiles than the 12 products but must not
        // hold more.
        EXPECT_LT(cards->gridCards().size(), 12 + 1);
        ProductGridCard *empty = cards->gridCards().value(1);
        EXPECT_EQ(empty->stockText(), QStringLiteral("Stock: 0"));
        EXPECT_TRUE(empty->stockInErrorColour());
        EXPECT_FALSE(cards->gridCards().value(0)->stockInErrorColour());
        saveScreenshot(page.get(), QStringLiteral("product_list_grid_%1").arg(width));
    }
}

// A shelf of the cases a card shows: a variant range, a discount, coins, a code, no stock.
QList<Product> listPagePictureShelf()
{
    QList<Product> shelf;
    for (int i = 0; i < 14; ++i) {
        // Products 3, 7 and 11 are out of stock; the others get 4 + i, so product 5 has 9.
        Product p = listPageProduct(QString::number(i), i % 4 == 3 ? 0 : 4 + i);
        p.name = i % 2 ? QStringLiteral("Iced Coffee · កាហ្វេទឹកកក %1").arg(i)
                       : QStringLiteral("អង្ករផ្កាម្លិះ Jasmine Rice 5kg premium bag %1").arg(i);
        p.sku = QStringLiteral("SKU-%1").arg(i);
        // The price cases repeat every three products: 0, 3, 6 and so on have variants priced from
        // 5 to 12, 1, 4, 7 and so on sell at 15 against a compare price of 20, and the rest keep
        // the plain 2.5.
        if (i % 3 == 0) {
            p.hasVariants = true;
            p.variants = QList<ProductVariant>{ProductVariant{.price = 5}, ProductVariant{.price = 12}};
        } else if (i % 3 == 1) {
            p.sellingPrice = 15;
            p.compareAtPrice = 20;
        }
        // Applies to 0, 5 and 10, so cards with and without this code both occur.
        if (i % 5 == 0)
            p.hsCode = QStringLiteral("0901.21");
        // Applies to 1, 5, 9 and 13, which never coincide with the out-of-stock products 3, 7 and
        // 11, so the two conditions are shown on separate cards.
        if (i % 4 == 1)
            p.status = ProductStatus::inactive;
        p.ratingAvg = 4.5;
        shelf.append(p);
    }
    return shelf;
}

TEST_F(ProductListPageTest, AProductNamedWithTagsShowsAsTypedAsRowAndAsTile)
{
    // A new page for each mode, so the tile case does not depend on what the row case left behind.
    // The cleared call list makes this page's load call 0 again.
    for (const bool grid : {false, true}) {
        repo->calls.clear();
        auto page = openPage();
        Product tagged = listPageProduct(QStringLiteral("t"));
        tagged.name = testing::markupName();
        repo->answer(0, {tagged});
        if (grid)
            QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("productListViewMode")), Qt::LeftButton);
        ProductCardsView *cards = page->cardsView();
        // Waits until a card exists in the chosen mode. Without it the markup check below could
        // pass simply because nothing was drawn yet.
        ASSERT_TRUE(waitUntil([&] { return !(grid ? cards->gridCards().isEmpty() : cards->listCards().isEmpty()); })) << grid;
        // Searches the whole page, not just the cards, since a label elsewhere could also pick up
        // the product name.
        const testing::OutsideTextShowing showing = testing::outsideTextShowing(page.get(), tagged.name);
        // Rows and tiles paint the name, as plain text; nothing around them reads it as markup.
        EXPECT_TRUE(showing.readAsMarkup.isEmpty()) << grid << ": " << showing.readAsMarkup.join(u' ').toStdString();
    }
}

TEST_F(ProductListPageTest, ThePagesFitAtEachWindowSize)
{
    // A wide desktop, a narrower one and a tall narrow window. The first two open the filters as a
    // dialog and the last one as a sheet, see the host name below.
    for (const auto &[width, height] : {std::pair{1366, 768}, std::pair{1024, 700}, std::pair{480, 860}}) {
        repo->calls.clear();
        auto page = openPage(width, height);
        repo->answer(0, listPagePictureShelf());
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);
        ProductCardsView *cards = page->cardsView();
        // Every card and every text of it lies within the view, in both modes.
        for (const auto mode : {ProductCardsView::Mode::list, ProductCardsView::Mode::grid}) {
            if (mode == ProductCardsView::Mode::grid)
                QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("productListViewMode")), Qt::LeftButton);
            ASSERT_EQ(cards->mode(), mode);
            // Collects the cards of whichever kind the mode shows, so the position and label
            // checks further down are written once for rows and tiles.
            QList<QWidget *> shown;
            for (ProductListCard *card : cards->listCards()) {
                shown.append(card);
                // The drawn parts keep to the row and leave the name room.
                const ProductListCardLayout &l = card->layout();
                for (const QRect &part : {l.thumb, l.name, l.status, l.ecommerce, l.code, l.rating, l.price, l.coin,
                                          l.compareAt, l.stock, l.label}) {
                    // A part the product has no content for is an empty rectangle and is skipped,
                    // for example the compare price of a product without a discount.
                    if (!part.isEmpty())
                        EXPECT_TRUE(card->rect().contains(part)) << size.toStdString() << " " << card->nameText().toStdString();
                }
                EXPECT_GE(l.name.width(), 40) << size.toStdString();
            }
            for (ProductGridCard *card : cards->gridCards()) {
                shown.append(card);
                // The drawn texts keep to the tile, each at least as wide as the tile's text column.
                const ProductGridCardLayout l = ProductGridCard::layoutFor(card->product(), card->width(), card->font());
                EXPECT_EQ(l.height, card->height()) << size.toStdString();
                for (const QRect &part : {l.name, l.price, l.code, l.bottom}) {
                    if (part.isEmpty())
                        continue;
                    EXPECT_TRUE(card->rect().contains(part)) << size.toStdString();
                    EXPECT_GE(part.width(), 40) << size.toStdString();
                }
            }
            ASSERT_FALSE(shown.isEmpty());
            for (QWidget *card : shown) {
                EXPECT_GE(card->x(), 0) << size.toStdString();
                // QRect::right() is x + width - 1, so a card that ends flush with the viewport
                // gives the viewport width minus 1 and passes.
                EXPECT_LE(card->geometry().right(), cards->viewport()->width()) << size.toStdString();
                for (QLabel *label : card->findChildren<QLabel *>()) {
                    // isVisibleTo(card) asks whether the label would show if the card did, so
                    // labels hidden on purpose are skipped whatever the state of the window around
                    // them.
                    if (!label->isVisibleTo(card) || label->text().isEmpty())
                        continue;
                    // Mapped into card coordinates because a label may sit inside a nested widget,
                    // where its own position says nothing about the card's edges.
                    const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
                    EXPECT_TRUE(card->rect().contains(inCard))
                        << size.toStdString() << " " << label->objectName().toStdString() << " "
                        << label->text().toStdString();
                    // A long text may be shortened, but not below 40 pixels, while a short one
                    // needs its full width: a hint of 120 requires 40, a hint of 25 requires 25.
                    EXPECT_GE(label->width(), std::min(label->sizeHint().width(), 40))
                        << size.toStdString() << " " << label->objectName().toStdString();
                }
            }
            saveScreenshot(page.get(), QStringLiteral("product_list_%1_%2")
                                           .arg(mode == ProductCardsView::Mode::grid ? QStringLiteral("grid")
                                                                                     : QStringLiteral("list"),
                                                size));
        }
        // The sheet is opened after both categories have arrived, so its fit is measured with the
        // category choices filled in.
        ASSERT_TRUE(waitUntil([&] { return page->categoryBloc().state().categories().size() == 2; }));
        page->openFilterSheet();
        // The switch lies at 950: widths 1366 and 1024 look for the dialog, 480 looks for the
        // sheet.
        const QString hostName = width >= 950 ? QStringLiteral("productFilterDialog") : QStringLiteral("productFilterSheet");
        QDialog *host = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            host = page->window()->findChild<QDialog *>(hostName);
            return host && host->isVisible();
        }));
        auto *apply = host->findChild<QPushButton *>(QStringLiteral("productFilterApply"));
        ASSERT_NE(apply, nullptr);
        // The apply button is mapped into the host's coordinates. It has to lie fully inside, or
        // the user could not confirm the choices at this size.
        EXPECT_TRUE(host->rect().contains(QRect(apply->mapTo(host, QPoint(0, 0)), apply->size()))) << size.toStdString();
        saveScreenshot(host, QStringLiteral("product_filter_%1").arg(size));
        // Closes the host without applying, before the page of this pass is destroyed and the next
        // size begins.
        host->reject();
    }
}

TEST_F(ProductListPageTest, TheHeaderGrowsWithRecentPhotosAndFilterChips)
{
    auto page = openPage();
    repo->answer(0, {});
    // The three heights build on each other: 78 for the bare header, 44 more for the chip row
    // makes 122, and 48 more for the photo row makes 170.
    EXPECT_EQ(page->headerHeight(), 78);
    page->bloc().add(ProductListFiltersApplied{ProductListQuery{.sort = QStringLiteral("price_asc")}});
    repo->answer(1, {});
    EXPECT_EQ(page->headerHeight(), 122);
    auto *chip = page->findChild<QPushButton *>(QStringLiteral("productListSortChip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), t("product.filters.sort_chip", {{"value", t("product.sort.price_asc")}}));
    // Passes the file straight to usePhoto, so neither the picker nor a real file on disk is
    // involved.
    page->usePhoto(PickedFile{QStringLiteral("/tmp/a.png"), QStringLiteral("a.png")});
    EXPECT_EQ(page->headerHeight(), 170);
    saveScreenshot(page.get(), QStringLiteral("product_list_chips"));
}

TEST_F(ProductListPageTest, RecentPhotosKeepEightAndRemovingOneSearchesTheNextOrClears)
{
    auto page = openPage();
    repo->answer(0, {});
    // Nine photos for eight places: p0 is the oldest and drops out, leaving p8 at the front and p1
    // at the back.
    for (int i = 0; i < 9; ++i)
        page->usePhoto(PickedFile{QStringLiteral("/tmp/p%1.png").arg(i), QStringLiteral("p%1.png").arg(i)});
    ASSERT_EQ(page->recentPhotos().size(), 8);
    EXPECT_EQ(page->recentPhotos().first()->path, QStringLiteral("/tmp/p8.png"));
    EXPECT_EQ(page->recentPhotos().last()->path, QStringLiteral("/tmp/p1.png"));
    // Picking a known path again moves it to the front instead of adding it.
    page->usePhoto(PickedFile{QStringLiteral("/tmp/p3.png"), QStringLiteral("p3.png")});
    EXPECT_EQ(page->recentPhotos().size(), 8);
    EXPECT_EQ(page->recentPhotos().first()->path, QStringLiteral("/tmp/p3.png"));

    // Counted after the picks above, because those start searches of their own. From here on only
    // the effect of removing photos is measured.
    const qsizetype before = repo->calls.size();
    // p3 is at the front and is the active search, as it was used last. The order behind it is p8,
    // p7, p6, p5, p4, p2, p1, so removing it searches by p8.
    page->removePhoto(QStringLiteral("/tmp/p3.png"));
    ASSERT_EQ(repo->calls.size(), before + 1);
    ASSERT_TRUE(repo->last()->image.has_value());
    EXPECT_EQ(repo->last()->image->path, QStringLiteral("/tmp/p8.png"));

    // A chip that is not the active one goes quietly.
    page->removePhoto(QStringLiteral("/tmp/p1.png"));
    EXPECT_EQ(repo->calls.size(), before + 1);

    // After clear-all no photo is active: removing any one clears the photo search and reloads.
    page->clearAllFilters();
    // Taken after clearAllFilters so that a request made by clearing is not mistaken for the one
    // the removal must send.
    const qsizetype afterClear = repo->calls.size();
    page->removePhoto(QStringLiteral("/tmp/p2.png"));
    ASSERT_EQ(repo->calls.size(), afterClear + 1);
    EXPECT_FALSE(repo->last()->image.has_value());
    EXPECT_EQ(page->bloc().state().activeImageSearchFile, nullptr);
}

TEST_F(ProductListPageTest, APickedPhotoSearchesAndAFailedSearchToasts)
{
    auto page = openPage(480, 860);
    repo->answer(0, {});
    // Removes the folder when it goes out of scope, so it is declared in the test body to keep the
    // picture on disk while the page reads it.
    const QTemporaryDir photos;
    picker->next = photos.filePath(QStringLiteral("coconut.jpg"));
    // Writes a real JPG, since the page refuses a file that is no picture, as the next test shows.
    ASSERT_TRUE(QImage(40, 30, QImage::Format_RGB32).save(*picker->next, "JPG"));
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("productListPhoto")), Qt::LeftButton);
    QDialog *sheet = nullptr;
    // The photo button opens a chooser first. The pointer is fetched again on each poll because
    // the dialog may not exist yet at the first one.
    ASSERT_TRUE(waitUntil([&] {
        sheet = page->window()->findChild<QDialog *>(QStringLiteral("productListPhotoSource"));
        return sheet && sheet->isVisible();
    }));
    saveScreenshot(sheet, QStringLiteral("product_list_photo_source"));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("productListTakePhoto")), Qt::LeftButton);
    // The fake picker calls back at once, so the search request is already recorded here and no
    // wait is needed.
    EXPECT_EQ(picker->opened, 1);
    ASSERT_TRUE(repo->last()->image.has_value());
    EXPECT_EQ(repo->last()->image->name, QStringLiteral("coconut.jpg"));
    EXPECT_TRUE(page->bloc().state().isImageSearching);
    // The photo search is the latest call, hence size - 1. Refusing it must end the searching
    // state as well as raise the toast.
    repo->refuse(repo->calls.size() - 1);
    EXPECT_FALSE(page->bloc().state().isImageSearching);
    EXPECT_TRUE(waitUntil([&] { return !toastTexts(page.get()).isEmpty(); }));
}

// A text file named as a photo is refused with a message and never searched by.
TEST_F(ProductListPageTest, APickedFileThatIsNoPictureIsRefused)
{
    auto page = openPage(1366, 860);
    repo->answer(0, {});
    // Baseline after the first load. The same number at the end proves that no search was sent for
    // the refused file.
    const qsizetype calls = repo->calls.size();
    const QTemporaryDir photos;
    QFile notes(photos.filePath(QStringLiteral("notes.jpg")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("a shopping list, not a photo");
    notes.close();
    picker->next = notes.fileName();
    QTest::mouseClick(page->findChild<QToolButton *>(QStringLiteral("productListPhoto")), Qt::LeftButton);
    QDialog *sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = page->window()->findChild<QDialog *>(QStringLiteral("productListPhotoSource"));
        return sheet && sheet->isVisible();
    }));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("productListTakePhoto")), Qt::LeftButton);
    EXPECT_EQ(picker->opened, 1);
    // The toast must name the chosen file. Waiting for it first also gives a wrongly sent search
    // the time to show up in the call count below.
    EXPECT_TRUE(waitUntil([&] {
        return toastTexts(page.get()).contains(t("media.not_a_picture", {{"name", QStringLiteral("notes.jpg")}}));
    }));
    EXPECT_EQ(repo->calls.size(), calls);
    EXPECT_FALSE(page->bloc().state().isImageSearching);
}

TEST_F(ProductListPageTest, AScanFillsTheFieldAndSearchesAfterTheDebounce)
{
    auto page = openPage();
    repo->answer(0, {});
    auto *scan = page->findChild<QToolButton *>(QStringLiteral("productListScan"));
    QTest::mouseClick(scan, Qt::LeftButton);
    // The scanner closed without a code: the field stays empty and the next click can open the
    // scanner again.
    scanner->give(std::nullopt);
    auto *field = page->findChild<QLineEdit *>();
    EXPECT_TRUE(field->text().isEmpty());

    QTest::mouseClick(scan, Qt::LeftButton);
    scanner->give(QStringLiteral("8851234500017"));
    EXPECT_EQ(field->text(), QStringLiteral("8851234500017"));
    // Still just the first load: filling the field starts the debounce but does not send a search
    // by itself.
    EXPECT_EQ(repo->calls.size(), 1);
    // The clock has to move before the tick, because the tick compares the current time with the
    // moment the text changed.
    clock += 300;
    page->bloc().tickSearchDebounce();
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == 2; }));
    EXPECT_EQ(repo->last()->query.search, QStringLiteral("8851234500017"));
}

// An empty first list says the shop has no products yet; a search without hits says no product
// matches it.
TEST_F(ProductListPageTest, ASearchWithoutHitsSaysNoProductMatches)
{
    auto page = openPage();
    repo->answer(0, {});
    // Looks the label up on each call and gives an empty string while there is none, so it can be
    // polled before the empty message has been built.
    const auto title = [&] {
        auto *label = page->findChild<QLabel *>(QStringLiteral("productListEmptyTitle"));
        return label ? label->text() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !title().isEmpty(); }));
    EXPECT_EQ(title(), t("product.empty.title"));
    auto *field = page->findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("8851239999999"));
    clock += 300;
    page->bloc().tickSearchDebounce();
    ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == 2; }));
    repo->answer(1, {});
    // Polls for the new text, not merely for some text, because the title of the empty first list
    // may still be there when the search is answered.
    ASSERT_TRUE(waitUntil([&] { return title() == t("product.empty.no_match_title"); }));
}

// Typing on overtakes a slower search: the list shows the newer query's answer, whichever of
// the two answers comes first.
TEST_F(ProductListPageTest, TheNewerSearchDecidesTheListWhicheverAnswersFirst)
{
    for (const bool newerFirst : {true, false}) {
        SCOPED_TRACE(newerFirst ? "newer answers first" : "older answers first");
        auto page = openPage();
        // The call list is not cleared between the two passes, so indexes are taken relative to
        // its size. In the first pass base is 1: the start load is call 0, "tea" call 1 and
        // "teapot" call 2.
        const qsizetype base = repo->calls.size();
        repo->answer(base - 1, {listPageProduct(QStringLiteral("start"))});
        auto *field = page->findChild<QLineEdit *>();
        QTest::keyClicks(field, QStringLiteral("tea"));
        clock += 300;
        page->bloc().tickSearchDebounce();
        ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == base + 1; }));
        // Typed onto the existing text, so the field now reads "teapot" while the request for
        // "tea" is still unanswered.
        QTest::keyClicks(field, QStringLiteral("pot"));
        clock += 300;
        page->bloc().tickSearchDebounce();
        ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == base + 2; }));
        const qsizetype older = base, newer = base + 1;
        EXPECT_EQ(repo->calls.at(older)->query.search, QStringLiteral("tea"));
        EXPECT_EQ(repo->calls.at(newer)->query.search, QStringLiteral("teapot"));

        const QList<Product> teapots{listPageProduct(QStringLiteral("teapot1")), listPageProduct(QStringLiteral("teapot2"))};
        const QList<Product> teas{listPageProduct(QStringLiteral("tea1"))};
        if (newerFirst) {
            repo->answer(newer, teapots);
            repo->answer(older, teas);
        } else {
            repo->answer(older, teas);
            // Neither the start product nor the tea product may be listed here: the older answer
            // is dropped, and the list stays empty until the newer one arrives.
            EXPECT_TRUE(page->cardsView()->products().isEmpty()) << "the older answer is not shown";
            repo->answer(newer, teapots);
        }
        QStringList shown;
        for (const Product &product : page->cardsView()->products())
            shown.append(product.id);
        // The same expectation for both orders: the late "tea" answer must not replace the
        // teapots, nor be added to them.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("teapot1"), QStringLiteral("teapot2")}));
        EXPECT_EQ(page->cardsView()->listCards().size(), 2);
        EXPECT_EQ(page->bloc().state().activeQuery->search, QStringLiteral("teapot"));
    }
}

// The page goes while its request is out (its route popped, its window closed): the late
// answer, good or refused, reaches no freed page and shows no toast.
TEST_F(ProductListPageTest, AnAnswerAfterThePageWentShowsNothing)
{
    // One way of leaving a request open when the page goes. The name serves the trace output;
    // start brings the page to that point.
    struct Request {
        const char *name;
        std::function<void(ProductListPage &)> start;
    };
    // The first load needs no step, as showing the page already sent it. The photo case settles
    // that load first, so the request left open is the photo search.
    const QList<Request> requests{
        {"first load", [](ProductListPage &) {}},
        {"photo search",
         [this](ProductListPage &page) {
             repo->answer(repo->calls.size() - 1, {listPageProduct(QStringLiteral("a"))});
             page.usePhoto(PickedFile{QStringLiteral("/tmp/cup.png"), QStringLiteral("cup.png")});
         }},
    };
    for (const Request &request : requests) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(request.name) + (refused ? ", refused" : ", answered"));
            // A window of its own that outlives the page, so a toast raised late would still have
            // a place to appear and be caught.
            QWidget window;
            window.resize(1366, 768);
            // Created with the window as parent. Deleting it by hand below is fine, since a
            // QObject removes itself from its parent's children on destruction and the window will
            // not delete it again.
            auto *page = new ProductListPage(deps(), nullptr, &window);
            page->resize(window.size());
            // Taken before the window is shown, because showing is what triggers the first load.
            // The calls of earlier passes are still in the list.
            const qsizetype base = repo->calls.size();
            window.show();
            ASSERT_TRUE(waitUntil([&] { return repo->calls.size() == base + 1; }));
            request.start(*page);
            // Watches the window rather than the page, which is about to be deleted.
            ToastRecorder toasts(&window);
            delete page;
            // The request is settled after the page is gone; its call is still held by the
            // repository and is the last in the list.
            if (refused)
                repo->refuse(repo->calls.size() - 1);
            else
                repo->answer(repo->calls.size() - 1, {listPageProduct(QStringLiteral("late"))});
            // Lets the event loop run for a moment, so that work queued by the late answer gets
            // the chance to show a toast before the check.
            spinFor(20);
            EXPECT_TRUE(toasts.texts().isEmpty()) << toasts.texts().join(u'|').toStdString();
        }
    }
}

TEST_F(ProductListPageTest, TheAddButtonNeedsTheCreatePermissionAndATrueCloseReloads)
{
    {
        // Opened without a permission cubit, in which case the guard has to deny. The inner scope
        // destroys this page before the call list is cleared for the next one.
        auto page = openPage();
        EXPECT_FALSE(page->findChild<PermissionGuard *>(QStringLiteral("productListCreateGuard"))->isAllowed());
    }
    repo->calls.clear();
    // Declared before the page so that it outlives it. Its state is set directly through emit: one
    // role holding the single permission product.create.
    PermissionCubit permissions(nullptr, nullptr);
    PermissionEntity mayCreate{QStringLiteral("p1"), QStringLiteral("product.create"), QStringLiteral("product"),
                            QStringLiteral("product"), QStringLiteral("create"), {}};
    permissions.emit(PermissionLoaded{RolePermissionCatalogEntity{
        {RoleWithPermissionsEntity{QStringLiteral("r1"), QStringLiteral("Seller"), QStringLiteral("seller"), {}, {mayCreate}}}}});
    auto page = openPage(1366, 768, &permissions);
    repo->answer(0, {});
    auto *fab = page->findChild<QToolButton *>(QStringLiteral("productListCreate"));
    ASSERT_TRUE(fab->isVisible());
    QTest::mouseClick(fab, Qt::LeftButton);
    create->give(QVariant());
    // A create page closed with an empty value changes nothing, so the count stays at the first
    // load. The true close below adds the second call.
    EXPECT_EQ(repo->calls.size(), 1);
    QTest::mouseClick(fab, Qt::LeftButton);
    create->give(true);
    EXPECT_EQ(repo->calls.size(), 2);
}

TEST_F(ProductListPageTest, TheFilterSheetIsADialogOnADesktopAndClearAllLeavesTheTab)
{
    // The two widths on either side of the switch: 950 is the first that gets a dialog, 949 the
    // last that gets a sheet.
    for (const auto &[width, name] : {std::pair{950, "productFilterDialog"}, std::pair{949, "productFilterSheet"}}) {
        repo->calls.clear();
        auto page = openPage(width, 768);
        repo->answer(0, {});
        page->bloc().add(ProductListFiltersApplied{ProductListQuery{.status = QStringLiteral("active")}});
        repo->answer(1, {});
        // A status set through the filters also selects the tab of the same name, which is why
        // clearing must later bring the tab back to "all".
        ASSERT_EQ(page->bloc().state().selectedTab, QStringLiteral("active"));
        EXPECT_NE(page->findChild<QPushButton *>(QStringLiteral("productListStatusChip")), nullptr);
        ASSERT_TRUE(waitUntil([&] { return page->categoryBloc().state().categories().size() == 2; }));

        page->openFilterSheet();
        QDialog *host = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            host = page->window()->findChild<QDialog *>(QString::fromLatin1(name));
            return host && host->isVisible();
        }));
        auto *panel = host->findChild<ProductFilterPanel *>();
        EXPECT_EQ(panel->property("inDialog").toBool(), width >= 950);
        EXPECT_TRUE(host->findChild<QPushButton *>(QStringLiteral("productFilterStatus_active"))->isChecked());
        // The selected status chip carries a check mark, the others none; each sort row a radio
        // mark, the chosen one's filled.
        EXPECT_FALSE(host->findChild<QPushButton *>(QStringLiteral("productFilterStatus_active"))->icon().isNull());
        EXPECT_TRUE(host->findChild<QPushButton *>(QStringLiteral("productFilterStatus_inactive"))->icon().isNull());
        auto *priceAsc = host->findChild<QPushButton *>(QStringLiteral("productFilterSort_price_asc"));
        auto *nameAsc = host->findChild<QPushButton *>(QStringLiteral("productFilterSort_name_asc"));
        QTest::mouseClick(priceAsc, Qt::LeftButton);
        ASSERT_FALSE(priceAsc->icon().isNull());
        ASSERT_FALSE(nameAsc->icon().isNull());
        // Icons are compared as rendered images, since two QIcon objects cannot be compared
        // directly. The chosen row's mark has to differ from an unchosen one.
        EXPECT_NE(priceAsc->icon().pixmap(20).toImage(), nameAsc->icon().pixmap(20).toImage());
        QTest::mouseClick(nameAsc, Qt::LeftButton);
        // After "name_asc" is chosen, "price_asc" must look like "newest", another row that is not
        // chosen: choosing one sort releases the previous one.
        EXPECT_EQ(priceAsc->icon().pixmap(20).toImage(), host->findChild<QPushButton *>(QStringLiteral("productFilterSort_newest"))->icon().pixmap(20).toImage());
        EXPECT_EQ(host->findChild<QLabel *>(QStringLiteral("productFilterPriceLabel"))->text(),
                  QStringLiteral("$0 – $10000"));
        // Picks a category first, so that clearing has an unsent choice to drop as well as the
        // active status from before.
        QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("productFilterCategory_c2")), Qt::LeftButton);
        saveScreenshot(host, QStringLiteral("product_filter_%1").arg(width));
        QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("productFilterClearAll")), Qt::LeftButton);
        QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("productFilterApply")), Qt::LeftButton);
        // The first load, the preset status and the apply make three. The clicks inside the panel,
        // clear-all included, send nothing until apply is pressed.
        ASSERT_EQ(repo->calls.size(), 3);
        EXPECT_FALSE(repo->last()->query.status.has_value());
        EXPECT_FALSE(repo->last()->query.categoryIds.has_value());
        repo->answer(2, {});
        EXPECT_EQ(page->bloc().state().selectedTab, QStringLiteral("all"));
        // The chip is removed together with the status, so the lookup finds nothing, where it
        // found one at the start of this pass.
        EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("productListStatusChip")), nullptr);
    }
}

TEST_F(ProductListPageTest, TheSheetSendsItsChoicesAndOnlyTheSortChipIsRemovable)
{
    auto page = openPage();
    repo->answer(0, {});
    ASSERT_TRUE(waitUntil([&] { return page->categoryBloc().state().categories().size() == 2; }));
    page->openFilterSheet();
    QDialog *host = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        host = page->window()->findChild<QDialog *>(QStringLiteral("productFilterDialog"));
        return host && host->isVisible();
    }));
    // c1 is clicked twice and so ends up unselected, which leaves c2 as the only category in the
    // request.
    for (const char *name : {"productFilterCategory_c1", "productFilterCategory_c2", "productFilterCategory_c1",
                             "productFilterSort_price_desc", "productFilterStatus_inactive"})
        QTest::mouseClick(host->findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    // The slider spans 0 to 10000. A handle left at its end means no limit, so the minimum of 0 is
    // not sent, while 9900 lies below the top and is sent as the maximum.
    host->findChild<PriceRangeSlider *>()->setValues(0, 9900);
    QTest::mouseClick(host->findChild<QPushButton *>(QStringLiteral("productFilterApply")), Qt::LeftButton);
    ASSERT_EQ(repo->calls.size(), 2);
    const ProductListQuery &sent = repo->last()->query;
    EXPECT_EQ(sent.categoryIds, QStringLiteral("c2"));
    EXPECT_EQ(sent.sort, QStringLiteral("price_desc"));
    EXPECT_EQ(sent.status, QStringLiteral("inactive"));
    EXPECT_EQ(sent.maxPrice, 9900);
    EXPECT_FALSE(sent.minPrice.has_value());
    repo->answer(1, {});

    auto *statusChip = page->findChild<QPushButton *>(QStringLiteral("productListStatusChip"));
    ASSERT_NE(statusChip, nullptr);
    // No icon marks the status chip as fixed. Clicking it must leave the call count at 2, whereas
    // the sort chip reloads when clicked.
    EXPECT_TRUE(statusChip->icon().isNull());
    QTest::mouseClick(statusChip, Qt::LeftButton);
    EXPECT_EQ(repo->calls.size(), 2);
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("productListSortChip")), Qt::LeftButton);
    ASSERT_EQ(repo->calls.size(), 3);
    EXPECT_FALSE(repo->last()->query.sort.has_value());
    // Removing the sort chip drops the sort alone; the status chosen in the sheet is sent again
    // with the new request.
    EXPECT_EQ(repo->last()->query.status, QStringLiteral("inactive"));
}

} // namespace
} // namespace zv::testing
