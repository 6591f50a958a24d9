/*
 * Tests the product row through its drawn pixels and through the texts and rectangles it reports.
 * One test binds the same card to several products in turn and compares grabbed images, to show
 * that nothing of the earlier product stays behind in the cached drawing. The other runs a plain,
 * a full and a draft product through one card and checks which parts appear and that they keep
 * clear of one another.
 */
#include "feature/product/presentation/widgets/product_list_card.h"

#include "card_pictures_test.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/widgets/product_card_format.h"
#include "shared/widgets/loading_error.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

namespace zv {
namespace {

// A recycled row shows the product it is bound to, never what its drawn copy kept from the one
// before: picture, texts, stock colour and the selected frame; bound again to the same picture
// it keeps the picture's widget.
TEST(ProductListCardTest, ABoundAgainRowShowsTheNewProductAndKeepsAnUnchangedPicture)
{
    testing::CardPictures pictures;
    ASSERT_TRUE(pictures.start({144, 144}));
    const QColor red = pictures.red, blue = pictures.blue;
    const QString redUrl = pictures.redUrl, blueUrl = pictures.blueUrl;
    const ColorScheme &scheme = AppTheme::current().scheme();
    const QColor outOfStock(0xFFC62828);

    ProductListCard card;
    card.resize(900, ProductListCard::rowHeight);
    // Binds, shows and grabs in that order. Waiting for the picture matters, because a grab taken
    // before it is shown would miss the colour that the pixel counts look for.
    const auto bindAndDraw = [&](const Product &product, bool selected) {
        card.setProduct(product, selected);
        card.show();
        EXPECT_TRUE(testing::cardPictureShown(card.pictureWidget()));
        return card.grab().toImage();
    };
    const QImage before = bindAndDraw(testing::cardPicturesProduct(QStringLiteral("a"), redUrl, 10), false);
    ASSERT_TRUE(card.hasDrawnCopy());
    // Kept as a copy, so these rectangles still describe the first product after the card is bound
    // to another.
    const ProductListCardLayout first = card.layout();
    // A square of 10 by 10 around the thumbnail's centre, so a count of 100 means that it is
    // filled with the picture's colour.
    const QRect middle(first.thumb.center() - QPoint(5, 5), QSize(10, 10));
    EXPECT_EQ(testing::cardPixels(before, middle, red), 100);
    EXPECT_EQ(testing::cardPixels(before, first.stock, outOfStock), 0);
    // The pixel at the left edge, halfway down, belongs to the frame: the outline colour here, the
    // primary colour once selected.
    EXPECT_EQ(before.pixelColor(0, ProductListCard::rowHeight / 2), scheme.outlineVariant);

    // Minus three with two reserved is out of stock, in red.
    const QImage after = bindAndDraw(testing::cardPicturesProduct(QStringLiteral("b"), blueUrl, -3, 2), true);
    const ProductListCardLayout second = card.layout();
    EXPECT_EQ(testing::cardPixels(after, middle, blue), 100);
    EXPECT_EQ(card.stockText(), t("product.stock_badge.out_of_stock"));
    EXPECT_EQ(card.stockColour(), outOfStock);
    EXPECT_GT(testing::cardPixels(after, second.stock, outOfStock), 0);
    EXPECT_NE(before.copy(first.name), after.copy(second.name));
    // The selected frame is at least two pixels wide on the left, so both columns are checked.
    for (const int x : {0, 1})
        EXPECT_EQ(after.pixelColor(x, ProductListCard::rowHeight / 2), scheme.primary) << x;

    QWidget *kept = card.pictureWidget();
    // Another product with the same picture URL: the picture's widget is reused, yet its heroTag
    // must follow the new product's id.
    Product same = testing::cardPicturesProduct(QStringLiteral("c"), blueUrl, 4);
    bindAndDraw(same, false);
    EXPECT_EQ(card.pictureWidget(), kept);
    EXPECT_EQ(kept->property("heroTag").toString(), QStringLiteral("product_image_c"));

    // A hidden row lets its copy go and draws it again when shown.
    card.hide();
    EXPECT_FALSE(card.hasDrawnCopy());
}

// Each part shows only for a product that has it, with its text, and a draft shows no
// marketplace status.
TEST(ProductListCardTest, ARowShowsThePartsItsProductHas)
{
    Product plain = testing::cardPicturesProduct(QStringLiteral("p"), QString(), 5);
    // Each product is a copy of the one before, so the draft differs from the full one in its
    // status alone.
    Product full = plain;
    full.hsCode = QStringLiteral("0901.21");
    full.sellingPrice = 15;
    full.compareAtPrice = 20;
    full.ecommerceStatus = EcommerceStatus::public_;
    auto coins = std::make_shared<ProductCoinConfig>();
    coins->coinEnabled = true;
    coins->coinPrice = 12.9;
    full.coinConfig = coins;
    Product draft = full;
    draft.status = ProductStatus::draft;

    struct Case {
        const char *name;
        Product product;
        QString code, coin, compareAt, ecommerce, discount;
    };
    const QString publicKey = t(productCardEcommerceKey(EcommerceStatus::public_));
    const QList<Case> cases{
        {"plain", plain, {}, {}, {}, {}, {}},
        {"full", full, QStringLiteral("Code: 0901.21"), QStringLiteral("◎ 12"), QStringLiteral("$20.00"), publicKey,
         QStringLiteral("-25%")},
        {"draft", draft, QStringLiteral("Code: 0901.21"), QStringLiteral("◎ 12"), QStringLiteral("$20.00"), {},
         QStringLiteral("-25%")},
    };
    ProductListCard card;
    card.resize(900, ProductListCard::rowHeight);
    // The card must be visible before the loop, since isVisible() on the discount label is false
    // while its parent is hidden.
    card.show();
    auto *discount = card.findChild<QLabel *>(QStringLiteral("productCardDiscount"));
    ASSERT_NE(discount, nullptr);
    // The one card takes the products in turn, so the draft pass also proves that the marketplace
    // status shown for the full product goes away.
    for (const Case &c : cases) {
        card.setProduct(c.product, false);
        const ProductListCardLayout &l = card.layout();
        EXPECT_EQ(card.codeText(), c.code) << c.name;
        // Text and rectangle must agree: a part without text takes no space, and one with text has
        // a place to be drawn.
        EXPECT_EQ(l.code.isEmpty(), c.code.isEmpty()) << c.name;
        EXPECT_EQ(card.coinText(), c.coin) << c.name;
        EXPECT_EQ(l.coin.isEmpty(), c.coin.isEmpty()) << c.name;
        EXPECT_EQ(card.compareAtText(), c.compareAt) << c.name;
        EXPECT_EQ(l.compareAt.isEmpty(), c.compareAt.isEmpty()) << c.name;
        EXPECT_EQ(card.ecommerceText(), c.ecommerce) << c.name;
        EXPECT_EQ(l.ecommerce.isEmpty(), c.ecommerce.isEmpty()) << c.name;
        EXPECT_EQ(discount->isVisible(), !c.discount.isEmpty()) << c.name;
        if (!c.discount.isEmpty())
            EXPECT_EQ(discount->text(), c.discount) << c.name;
        // In these cases a compare-at price also marks the products whose selling price was set to
        // 15. The plain one keeps the helper's 2.50.
        EXPECT_EQ(card.priceText(), c.product.compareAtPrice ? QStringLiteral("$15.00") : QStringLiteral("$2.50"));
        // The parts of a row never overlap.
        QList<QRect> parts;
        // Absent parts have empty rectangles and are left out, so the pair check covers what is
        // really on the row.
        for (const QRect &part : {l.name, l.status, l.ecommerce, l.code, l.rating, l.price, l.coin, l.compareAt,
                                  l.stock, l.label})
            if (!part.isEmpty())
                parts.append(part);
        // Starting j after i compares each pair once and no part with itself.
        for (int i = 0; i < parts.size(); ++i)
            for (int j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << c.name << " " << i << " " << j;
    }
    // Without a picture the row shows the empty one.
    EXPECT_EQ(card.pictureWidget()->objectName(), QStringLiteral("productCardThumb"));
    // The object name alone would not show which widget stands there, so its class is checked as
    // well.
    EXPECT_NE(qobject_cast<NoImage *>(card.pictureWidget()), nullptr);
}

} // namespace
} // namespace zv
