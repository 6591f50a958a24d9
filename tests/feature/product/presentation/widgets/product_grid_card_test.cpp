#include "feature/product/presentation/widgets/product_grid_card.h"

#include "card_pictures_test.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/widgets/product_list_card.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zv {
namespace {

// A tile bound to another product shows that product: its picture and its drawn texts, never
// what the copies kept from the one before; bound again to the same picture it keeps it.
TEST(ProductGridCardTest, ABoundAgainTileShowsTheNewProductsPictureAndTexts)
{
    testing::CardPictures pictures;
    ASSERT_TRUE(pictures.start({240, 240}));
    const QColor red = pictures.red, blue = pictures.blue;
    const QString redUrl = pictures.redUrl, blueUrl = pictures.blueUrl;

    ProductGridCard card;
    const auto bindAndDraw = [&](const Product &product) {
        card.setProduct(product);
        card.resize(200, ProductGridCard::heightFor(product, 200));
        card.show();
        EXPECT_TRUE(testing::cardPictureShown(card.pictureWidget()));
        return card.grab().toImage();
    };
    const QColor error = AppTheme::current().scheme().error;
    const Product first = testing::cardPicturesProduct(QStringLiteral("a"), redUrl, 5);
    const ProductGridCardLayout l = ProductGridCard::layoutFor(first, 200, card.font());
    const QRect middle(90, 90, 20, 20);
    const QRect stock(l.bottom.center().x(), l.bottom.top(), l.bottom.width() / 2, l.bottom.height());

    const QImage before = bindAndDraw(first);
    ASSERT_TRUE(card.hasDrawnCopy());
    EXPECT_EQ(testing::cardPixels(before, middle, red), middle.width() * middle.height());
    EXPECT_EQ(testing::cardPixels(before, stock, error), 0);

    const Product second = testing::cardPicturesProduct(QStringLiteral("b"), blueUrl, 0);
    const QImage after = bindAndDraw(second);
    EXPECT_EQ(testing::cardPixels(after, middle, blue), middle.width() * middle.height());
    EXPECT_GT(testing::cardPixels(after, stock, error), 0);
    EXPECT_NE(before.copy(l.name), after.copy(l.name));
    EXPECT_EQ(card.stockText(), QStringLiteral("Stock: 0"));

    QWidget *kept = card.pictureWidget();
    Product same = second;
    same.name = QStringLiteral("Iced Coffee");
    bindAndDraw(same);
    EXPECT_EQ(card.pictureWidget(), kept);

    // A hidden tile lets its copy go and draws it again when shown.
    card.hide();
    EXPECT_FALSE(card.hasDrawnCopy());
}

// An answer without stock (a photo search's) shows no stock at all, neither on a tile nor on a
// row, rather than "out of stock"; a long rating gives way to the stock instead of running into it.
TEST(ProductGridCardTest, StockIsShownOnlyWhenTheAnswerCarriesIt)
{
    Product unknown;
    unknown.id = QStringLiteral("p1");
    unknown.name = QStringLiteral("កាហ្វេ · Coffee");
    unknown.sellingPrice = 2.5;
    ProductGridCard tile;
    tile.resize(200, 300);
    tile.setProduct(unknown);
    EXPECT_TRUE(tile.stockText().isEmpty());
    EXPECT_FALSE(tile.stockInErrorColour());
    ProductListCard row;
    row.resize(900, ProductListCard::rowHeight);
    row.setProduct(unknown, false);
    EXPECT_TRUE(row.stockText().isEmpty());
    EXPECT_TRUE(row.layout().stock.isEmpty());

    unknown.inventories = QList<InventoryEmbed>{};
    tile.setProduct(unknown);
    EXPECT_EQ(tile.stockText(), QStringLiteral("Stock: 0"));
    row.setProduct(unknown, false);
    EXPECT_EQ(row.stockText(), t("product.stock_badge.out_of_stock"));
}

} // namespace
} // namespace zv
