/*
 * Compares the pixmaps that SvgIcon hands out with the same icons rendered here straight from the
 * resource file, pixel for pixel, and checks that a second request returns the same pixmap. An
 * unknown icon name has to give a null pixmap.
 */
#include "shared/widgets/svg_icon.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The icon as drawn straight from its file, for comparison with the kept one.
QImage drawnDirectly(const QString &name, const QColor &color, int side)
{
    QFile file(u":/assets/icons/" % name % u".svg");
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray svg = file.readAll();
    // HexRgb drops the alpha, so it is applied as painter opacity below: alpha 128 draws at about
    // 0.5.
    svg.replace("currentColor", color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(color.alphaF());
    renderer.render(&painter);
    return image;
}

QString someIcon()
{
    const QStringList names = QDir(QStringLiteral(":/assets/icons")).entryList({QStringLiteral("*.svg")});
    // Cuts off the four characters of ".svg", as drawnDirectly adds them again.
    return names.isEmpty() ? QString() : names.constFirst().chopped(4);
}

TEST(SvgIconTest, KeepsTheDrawnPixelsAndHandsOutTheSamePictureAgain)
{
    const QString name = someIcon();
    ASSERT_FALSE(name.isEmpty()) << "no icons in the resources";
    for (const auto &[color, side, dpr] : {std::tuple{QColor(0x21, 0x96, 0xF3), 24, 1.0},
                                           std::tuple{QColor(0, 0, 0, 128), 20, 2.0}}) {
        const QPixmap first = SvgIcon::pixmap(name, color, side, dpr);
        ASSERT_EQ(first.size(), QSize(side, side) * dpr);
        EXPECT_DOUBLE_EQ(first.devicePixelRatio(), dpr);
        // Side 20 at ratio 2.0 is a picture of 40 by 40 device pixels.
        const QImage expected = drawnDirectly(name, color, int(side * dpr));
        EXPECT_EQ(first.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
        // Equal cache keys mean the same pixmap data, not merely equal pixels.
        EXPECT_EQ(SvgIcon::pixmap(name, color, side, dpr).cacheKey(), first.cacheKey()) << "drawn once";
    }
    EXPECT_TRUE(SvgIcon::pixmap(QStringLiteral("no-such-icon"), Qt::black, 24, 1.0).isNull());
}

} // namespace
