#pragma once

#include "feature/product/domain/entities/product.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/network_image_loader.h"
#include "support/fake_service.h"
#include "support/media_fakes.h"
#include "support/wait.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace zv::testing {

// A red and a blue picture served on 127.0.0.1 for the product cards, with the picture cache
// emptied, so each card loads what it is bound to.
struct CardPictures {
    FakeService service;
    QColor red{0xE0, 0x20, 0x20};
    QColor blue{0x20, 0x40, 0xE0};
    QString redUrl;
    QString blueUrl;

    bool start(QSize size)
    {
        if (!service.start())
            return false;
        NetworkImageLoader::instance().clearCache();
        serveImage(service, QStringLiteral("/img/red.png"), encodedImage(size, "PNG", red));
        serveImage(service, QStringLiteral("/img/blue.png"), encodedImage(size, "PNG", blue));
        redUrl = service.origin() + QStringLiteral("/img/red.png");
        blueUrl = service.origin() + QStringLiteral("/img/blue.png");
        return true;
    }
};

// An active product with a Khmer name, a picture and a stock (and reserve) for the cards.
inline Product cardPicturesProduct(const QString &id, const QString &picture, double stock, double reserved = 0)
{
    Product product;
    product.id = id;
    product.name = QStringLiteral("កាហ្វេ ") + id;
    product.status = ProductStatus::active;
    product.sellingPrice = 2.5;
    product.thumbnail = picture;
    product.inventories = QList<InventoryEmbed>{{.quantity = stock, .quantityReserved = reserved}};
    return product;
}

// Whether a card's picture is a network image that has arrived and finished fading in.
inline bool cardPictureShown(QWidget *picture)
{
    auto *image = qobject_cast<AppNetworkImage *>(picture);
    return image
           && waitUntil([&] { return image->phase() == AppNetworkImage::Phase::loaded && !image->isFading(); }, 10000);
}

// How many pixels of `area` in a card's drawing have exactly `color`.
inline int cardPixels(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

} // namespace zv::testing
