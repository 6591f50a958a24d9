#include "feature/product/presentation/widgets/product_grid_card.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/network_image_loader.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zv {
namespace {

Product gridTileProduct(const QString &id, const QString &picture, double stock)
{
    Product product;
    product.id = id;
    product.name = QStringLiteral("កាហ្វេ ") + id;
    product.status = ProductStatus::active;
    product.sellingPrice = 2.5;
    product.thumbnail = picture;
    product.inventories = QList<InventoryEmbed>{{.quantity = stock}};
    return product;
}

// How many pixels of `area` in the tile's picture have exactly `color`.
int gridTileCount(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

// A tile bound to another product shows that product: its picture and its drawn texts, never
// what the copies kept from the one before; bound again to the same picture it keeps it.
TEST(ProductGridCardTest, ABoundAgainTileShowsTheNewProductsPictureAndTexts)
{
    testing::FakeService service;
    ASSERT_TRUE(service.start());
    NetworkImageLoader::instance().clearCache();
    const QColor red(0xE0, 0x20, 0x20), blue(0x20, 0x40, 0xE0);
    testing::serveImage(service, QStringLiteral("/img/red.png"), testing::encodedImage({240, 240}, "PNG", red));
    testing::serveImage(service, QStringLiteral("/img/blue.png"), testing::encodedImage({240, 240}, "PNG", blue));
    const QString redUrl = service.origin() + QStringLiteral("/img/red.png");
    const QString blueUrl = service.origin() + QStringLiteral("/img/blue.png");

    ProductGridCard card;
    const auto bindAndDraw = [&](const Product &product) {
        card.setProduct(product);
        card.resize(200, ProductGridCard::heightFor(product, 200));
        card.show();
        auto *picture = qobject_cast<AppNetworkImage *>(card.pictureWidget());
        EXPECT_TRUE(picture != nullptr);
        EXPECT_TRUE(testing::waitUntil([&] { return picture->phase() == AppNetworkImage::Phase::loaded && !picture->isFading(); },
                              10000));
        return card.grab().toImage();
    };
    const QColor error = AppTheme::current().scheme().error;
    const Product first = gridTileProduct(QStringLiteral("a"), redUrl, 5);
    const ProductGridCardLayout l = ProductGridCard::layoutFor(first, 200, card.font());
    const QRect middle(90, 90, 20, 20);
    const QRect stock(l.bottom.center().x(), l.bottom.top(), l.bottom.width() / 2, l.bottom.height());

    const QImage before = bindAndDraw(first);
    ASSERT_TRUE(card.hasDrawnCopy());
    EXPECT_EQ(gridTileCount(before, middle, red), middle.width() * middle.height());
    EXPECT_EQ(gridTileCount(before, stock, error), 0);

    const Product second = gridTileProduct(QStringLiteral("b"), blueUrl, 0);
    const QImage after = bindAndDraw(second);
    EXPECT_EQ(gridTileCount(after, middle, blue), middle.width() * middle.height());
    EXPECT_GT(gridTileCount(after, stock, error), 0);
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

} // namespace
} // namespace zv
