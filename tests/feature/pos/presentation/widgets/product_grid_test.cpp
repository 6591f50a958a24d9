/*
 * Drives ProductGrid and PosProductCard as real widgets with hand-built products, so no service or
 * network takes part. Small builders make the products, the fixture puts them in a visible grid,
 * and each tap handed back by the grid lands in the shared taps list, which the tests compare with
 * the ids they expect. The cases run from pure rules, such as column counts and price texts, to
 * behaviour that needs the event loop: layout, dialogs, scrolling and a card's release timer. The
 * stock-in form factory is static on ProductGrid and outlives a grid, so it is cleared after each
 * test.
 */
#include "feature/pos/presentation/widgets/product_grid.h"

#include "core/services/translator.h"
#include "core/utils/money.h"
#include "feature/pos/presentation/widgets/pos_product_card.h"
#include "feature/pos/presentation/widgets/product_masonry_view.h"
#include "support/wait.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// The price is given in dollars and stored in cents, so 0.5 becomes 50. Stock has no default
// because nearly every rule tested here turns on it: 0 is sold out, 4 is low, 5 is not.
PosProductEntity plain(const QString &id, qint64 stock, double price = 1.0, const QString &name = QStringLiteral("Tea"))
{
    PosProductEntity p;
    p.id = id;
    p.name = name;
    p.priceCents = money::centsFromDollars(price);
    p.stockQty = stock;
    return p;
}

// The id doubles as the name, which is enough here because no test reads a variant's name.
PosVariantEntity productGridVariant(const QString &id, double price, qint64 stock)
{
    PosVariantEntity v;
    v.id = id;
    v.name = id;
    v.priceCents = money::centsFromDollars(price);
    v.stockQty = stock;
    return v;
}

// With ownStock left at 0 the product itself has nothing to sell, so whether it sells rests on its
// variants alone.
PosProductEntity withVariants(const QString &id, QList<PosVariantEntity> variants, qint64 ownStock = 0)
{
    PosProductEntity p = plain(id, ownStock);
    p.hasVariants = true;
    p.variants = std::move(variants);
    return p;
}

// The translator is loaded before each test because expected texts are looked up with t() rather
// than written out. TearDown puts an empty factory back: a test's factory captures that test's
// locals by reference, and these are gone once its body ends.
class ProductGridTest : public ::testing::Test {
protected:
    void SetUp() override { Translator::instance().load(); }
    void TearDown() override { ProductGrid::setStockInFormFactory({}); }

    // The default width of 1366 falls in the four-column range. The tap callback captures the
    // fixture, so the grid must not outlive it; the tests keep the returned pointer in a local,
    // which is destroyed first.
    std::unique_ptr<ProductGrid> shown(const QList<PosProductEntity> &products, int width = 1366)
    {
        auto grid = std::make_unique<ProductGrid>();
        grid->resize(width, 700);
        grid->setProducts(products);
        grid->setOnTap([this](const PosProductEntity &p) { taps.append(p.id); });
        grid->show();
        return grid;
    }

    QStringList taps;
};

TEST_F(ProductGridTest, TheWindowWidthPicksTheColumns)
{
    // Each breakpoint is tried on both sides: 599 gives 2 columns and 600 gives 3, 949 gives 3 and
    // 950 gives 4.
    const QList<std::pair<int, int>> cases{{599, 2}, {600, 3}, {949, 3}, {950, 4}, {1366, 4}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(ProductGrid::columnsFor(width), columns) << width;
    // The window counts, not the grid's own share of it, as long as each card keeps its least width.
    QWidget window;
    window.resize(1000, 600);
    // The window owns the grid as its child, so no delete is needed.
    auto *grid = new ProductGrid(&window);
    grid->setGeometry(0, 0, 700, 600);
    grid->setProducts({plain(QStringLiteral("a"), 5)});
    window.show();
    ASSERT_TRUE(waitUntil([&] { return grid->columnCount() == 4; }));
    // The window is still 1000 wide, which alone would mean 4 columns, but 500 pixels cannot hold
    // four cards at their least width, so the grid falls back to 3. The 700 pixels before it
    // could.
    grid->setGeometry(0, 0, 500, 600);
    ASSERT_TRUE(waitUntil([&] { return grid->columnCount() == 3; }));
    // Window width, grid width, expected columns. A window of 1366, 1024 or 1280 asks for 4
    // columns: 685 pixels hold all four, 599 hold three and 373 hold two. The 500 window asks for
    // 2, and its 120 pixel grid still gets one, so the count does not drop to zero in a narrow
    // grid.
    const QList<std::tuple<int, int, int>> capped{{1366, 685, 4}, {1024, 373, 2}, {1280, 599, 3}, {500, 120, 1}};
    for (const auto &[windowWidth, gridWidth, columns] : capped)
        EXPECT_EQ(ProductGrid::columnsFor(windowWidth, gridWidth), columns) << windowWidth << " " << gridWidth;
}

TEST_F(ProductGridTest, PricesShowTheVariantRange)
{
    // The lowest price sits in the middle and the highest comes twice, so a range built from the
    // first and last variant would read $3.00 on both ends and fail.
    EXPECT_EQ(posPriceDisplay(withVariants(QStringLiteral("t"), {productGridVariant(QStringLiteral("a"), 3.0, 1),
                                                                  productGridVariant(QStringLiteral("b"), 1.5, 1),
                                                                  productGridVariant(QStringLiteral("c"), 3.0, 1)})),
              QStringLiteral("$1.50 - $3.00"));
    // Equal lowest and highest prices collapse to a single price instead of a range.
    EXPECT_EQ(posPriceDisplay(withVariants(QStringLiteral("t"), {productGridVariant(QStringLiteral("a"), 2.0, 1),
                                                                  productGridVariant(QStringLiteral("b"), 2.0, 1)})),
              QStringLiteral("$2.00"));
    EXPECT_EQ(posPriceDisplay(plain(QStringLiteral("p"), 1, 0.5)), QStringLiteral("$0.50"));
}

TEST_F(ProductGridTest, CardsShowStockBadgesAndTheCartCount)
{
    // 4 and 5 lie on either side of the low stock limit: 4 earns the badge and 5 does not.
    const QList<PosProductEntity> products{plain(QStringLiteral("low"), 4), plain(QStringLiteral("five"), 5),
                                           plain(QStringLiteral("none"), 0),
                                           withVariants(QStringLiteral("var"), {productGridVariant(QStringLiteral("m"), 2.0, 3)})};
    auto grid = shown(products);
    // The sold-out product is given a count of 2 on purpose, to show that its card suppresses it.
    // The 150 shows that a three-digit count is kept whole.
    grid->setCartCounts({{QStringLiteral("five"), 150}, {QStringLiteral("none"), 2}});
    PosProductCard *low = grid->cardFor(QStringLiteral("low"));
    PosProductCard *five = grid->cardFor(QStringLiteral("five"));
    PosProductCard *none = grid->cardFor(QStringLiteral("none"));
    PosProductCard *var = grid->cardFor(QStringLiteral("var"));
    // The cards are dereferenced from here on, so a missing one has to end the test rather than
    // crash it.
    ASSERT_TRUE(low && five && none && var);
    EXPECT_EQ(low->badgeText(), t("pos.products.low_stock_badge"));
    EXPECT_EQ(low->buttonText(), t("pos.products.add_to_cart"));
    EXPECT_TRUE(five->badgeText().isEmpty());
    EXPECT_EQ(five->cartCount(), 150);
    EXPECT_EQ(five->buttonText(), t("pos.products.add_more"));
    // Sold out: the badge, no stock, no button, no cart count even when the cart holds it.
    EXPECT_TRUE(none->isOutOfStock());
    EXPECT_EQ(none->badgeText(), t("pos.products.out_of_stock_badge"));
    EXPECT_TRUE(none->stockText().isEmpty());
    EXPECT_TRUE(none->buttonText().isEmpty());
    EXPECT_EQ(none->cartCount(), 0);
    EXPECT_FALSE(none->isInCart());
    // Its own stock is 0 but a variant has some: it sells, and shows its stock of 0.
    EXPECT_FALSE(var->isOutOfStock());
    EXPECT_EQ(var->stockText(), t("pos.products.stock", {{"stockQty", QStringLiteral("0")}}));
    EXPECT_FALSE(var->variantHintText().isEmpty());

    // The sold-out card is clicked first. Had it sold, taps would hold "none" before "low", so one
    // comparison covers both the refused and the accepted click.
    QTest::mouseClick(none, Qt::LeftButton);
    QTest::mouseClick(low, Qt::LeftButton);
    EXPECT_EQ(taps, QStringList{QStringLiteral("low")});
}

TEST_F(ProductGridTest, AnEmptyListShowsTheEmptyView)
{
    auto grid = shown({});
    // The pointer is checked first because the next line calls through it.
    ASSERT_NE(grid->view()->emptyView(), nullptr);
    EXPECT_TRUE(grid->view()->emptyView()->isVisible());
    EXPECT_TRUE(grid->cards().isEmpty());
}

TEST_F(ProductGridTest, ALongPressOnASoldOutCardOpensStockInAndARecordedStockInIsReported)
{
    // Declared outside the factory so that the test can later play the part of the form and report
    // a recorded stock-in. The factory stores into it by reference and gives back a bare widget in
    // place of a real form.
    std::function<void()> record;
    ProductGrid::setStockInFormFactory([&record](const QString &, std::function<void()> onRecorded, QWidget *parent) {
        record = std::move(onRecorded);
        return new QWidget(parent);
    });
    auto grid = shown({plain(QStringLiteral("none"), 0)});
    int recorded = 0;
    grid->setOnStockRecorded([&recorded] { ++recorded; });
    PosProductCard *card = grid->cardFor(QStringLiteral("none"));
    ASSERT_NE(card, nullptr);
    // The menu event is sent straight to the card, which spares the test a real press held for
    // some time. It carries the same point twice, in the card's own coordinates and in screen
    // coordinates.
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(10, 10), card->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(card, &press);
    QDialog *dialog = nullptr;
    // The dialog appears through the event loop, so it is polled for. The object name is checked
    // as well, so that another modal widget is not taken for it.
    ASSERT_TRUE(waitUntil([&] {
        dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        return dialog && dialog->objectName() == QStringLiteral("stockInDialog");
    }));
    // Closing without recording reports nothing.
    dialog->reject();
    // Gives a report that was queued by mistake time to arrive; without this pause the zero below
    // could pass too early.
    testing::spinFor(20);
    EXPECT_EQ(recorded, 0);

    QApplication::sendEvent(card, &press);
    ASSERT_TRUE(waitUntil([&] { return bool(record); }));
    record();
    ASSERT_TRUE(waitUntil([&] { return recorded == 1; }));
}

TEST_F(ProductGridTest, OnlyCardsNearTheViewAreMade)
{
    // A thousand products against a view 700 pixels high make it plain whether cards are built for
    // the whole list or just for the part in sight.
    QList<PosProductEntity> many;
    for (int i = 0; i < 1000; ++i)
        many.append(plain(QStringLiteral("p%1").arg(i), 10, 1.0, QStringLiteral("Product number %1").arg(i)));
    auto grid = shown(many);
    const qsizetype first = grid->cards().size();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 100);
    // Halfway down, p0 is far out of view, so its card must have been given up or handed to
    // another product. The count has to stay under 100 too, or scrolling would pile up cards.
    grid->view()->scrollToY(grid->view()->contentHeight() / 2);
    EXPECT_LT(grid->cards().size(), 100);
    EXPECT_EQ(grid->cardFor(QStringLiteral("p0")), nullptr);
}

// Cards are kept and told another product: a new list and a scroll back must show and sell
// the product each card now stands for, never the one it showed before.
TEST_F(ProductGridTest, ACardToldAnotherProductShowsAndSellsThatOne)
{
    auto grid = shown({plain(QStringLiteral("a"), 5), plain(QStringLiteral("b"), 5), plain(QStringLiteral("c"), 0)});
    // The count for x arrives before x is in the list. The grid has to remember it and apply it
    // when the next setProducts brings x in.
    grid->setCartCounts({{QStringLiteral("b"), 2}, {QStringLiteral("x"), 3}});
    // The second product changes identity from b to x, while c keeps its id and goes from sold out
    // to a stock of 6. Both must reach the cards: x shows its count of 3, and c accepts a click it
    // would have refused before.
    grid->setProducts({plain(QStringLiteral("a"), 5), plain(QStringLiteral("x"), 5), plain(QStringLiteral("c"), 6)});
    EXPECT_EQ(grid->cardFor(QStringLiteral("b")), nullptr);
    PosProductCard *x = grid->cardFor(QStringLiteral("x"));
    PosProductCard *c = grid->cardFor(QStringLiteral("c"));
    ASSERT_TRUE(x && c);
    EXPECT_EQ(x->cartCount(), 3);
    EXPECT_FALSE(c->isOutOfStock());
    QTest::mouseClick(x, Qt::LeftButton);
    QTest::mouseClick(c, Qt::LeftButton);
    EXPECT_EQ(taps, (QStringList{QStringLiteral("x"), QStringLiteral("c")}));

    QList<PosProductEntity> many;
    for (int i = 0; i < 300; ++i)
        many.append(plain(QStringLiteral("p%1").arg(i), 10, 1.0, QStringLiteral("Product number %1").arg(i)));
    grid->setProducts(many);
    // Going to the middle and back makes the cards near the top be needed again after standing for
    // other products.
    grid->view()->scrollToY(grid->view()->contentHeight() / 2);
    grid->view()->scrollToY(0);
    // The taps on x and c are dropped so that the last comparison sees p0 alone.
    taps.clear();
    PosProductCard *first = grid->cardFor(QStringLiteral("p0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->product().name, u"Product number 0");
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(taps, QStringList{QStringLiteral("p0")});
}

// A card at rest lets its drawn copy go and draws the same picture on its next paint.
TEST_F(ProductGridTest, ARestingCardLetsItsDrawnCopyGoAndDrawsTheSameAgain)
{
    PosProductCard card;
    card.resize(220, 300);
    card.setProduct(plain(QStringLiteral("p1"), 3, 2.5, QStringLiteral("\u178F\u17C2 Green tea")), 1, [] {});
    // Grabbing the card paints it, and that paint leaves the drawn copy behind. The image is kept
    // as the reference for the repaint below.
    const QImage first = card.grab().toImage();
    EXPECT_TRUE(card.hasDrawnCopy());

    // The timer is reached by its object name, so renaming it in the card breaks this test.
    auto *rest = card.findChild<QTimer *>(QStringLiteral("posProductCardCacheRelease"));
    ASSERT_NE(rest, nullptr);
    ASSERT_TRUE(rest->isActive());
    // An interval of 0 fires on the next turn of the event loop, which avoids waiting out the real
    // rest time.
    rest->setInterval(0);
    rest->start();
    ASSERT_TRUE(waitUntil([&] { return !card.hasDrawnCopy(); }));

    // QImage compares contents, so the repaint has to match the first one pixel for pixel. It also
    // builds the drawn copy anew, as the next check shows.
    EXPECT_EQ(card.grab().toImage(), first);
    EXPECT_TRUE(card.hasDrawnCopy());
}

} // namespace
} // namespace zv
