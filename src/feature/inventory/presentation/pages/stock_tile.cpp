/*
 * Measures, paints and hit-tests the tiles of the stock list, and shows the sheet of stock actions
 * for one item. Tiles are not widgets: the list keeps its rows in m_items, and a painter holding a
 * pointer to them answers the card list's height and paint callbacks. Both callbacks go through
 * the same figures and layout functions, so a tile is drawn in the space that was measured for it.
 * A left press and release on one row emits tileActivated. An action picked on the sheet runs as a
 * coroutine that pushes its page and calls onDone when the page returns true.
 */
#include "feature/inventory/presentation/pages/stock_tile.h"

#include "core/routing/navigator.h"
#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/bottom_sheet.h"
#include "shared/widgets/network_image_loader.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/font_size.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>

namespace zv {

namespace {

const QColor stockTileRed(0xC6, 0x28, 0x28);
const QColor stockTileOrange(0xE6, 0x51, 0x00);
const QColor stockTileAmber(0xF5, 0x7F, 0x17);
const QColor stockTileGreen(0x2E, 0x7D, 0x32);
const QColor stockTileBlue(0x15, 0x65, 0xC0);
const QColor stockTilePurple(0x6A, 0x1B, 0x9A);

// Sizes in logical pixels. They feed the layout that also measures rows, so a change here alters
// row heights as well as the drawing.
constexpr int stockTilePad = 12;
constexpr int stockTileThumb = 60;
constexpr int stockTileStrip = 52;
constexpr int stockTileMargin = 4;
constexpr int stockTileLine = 18;
constexpr int stockTileChip = 22;

QString stockTileTr(const QString &key, std::initializer_list<TrArg> args = {})
{
    return t(QStringLiteral("inventory_page.") + key, args);
}

// The keys must stay the same as those set in stockTileFigures; a key not named here gets the
// check mark.
QString stockTileStatusIcon(const QString &key)
{
    if (key == u"status.out_of_stock")
        return QStringLiteral("cloud_off");
    if (key == u"status.low_stock")
        return QStringLiteral("warning");
    if (key == u"status.expiring")
        return QStringLiteral("info");
    return QStringLiteral("check_circle");
}

// Rendering an SVG per row and frame is what made scrolling slow; a list draws the same few.
QPixmap stockTilePixmap(const QString &name, const QColor &color, int size, qreal dpr)
{
    // The key holds every input that changes the pixels, alpha included, so a new theme colour or
    // a move to a screen with another pixel ratio never finds an outdated picture.
    const QString key = QStringLiteral("stockTile/%1/%2/%3/%4").arg(name, color.name(QColor::HexArgb)).arg(size).arg(dpr);
    QPixmap pixmap;
    // The cache may drop entries when it is full, so a miss simply renders the icon again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = SvgIcon::pixmap(name, color, size, dpr);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// The order matters to paint(), which colours the lines by position: the HS code comes first and
// the warehouse last. An empty HS code is left out, while the SKU and the warehouse add a line
// whenever they are set.
QStringList stockTileInfoLines(const InventoryItem &item)
{
    QStringList lines;
    if (item.hsCode && !item.hsCode->isEmpty())
        lines << stockTileTr(QStringLiteral("item.hs_code")) + QStringLiteral(": ") + *item.hsCode;
    if (item.variantSku)
        lines << *item.variantSku;
    if (item.warehouseName)
        lines << *item.warehouseName;
    return lines;
}

// One chip per variant option, such as "Size: L", in the map's own order. Layout and painting both
// call this and pair the results by index.
QStringList stockTileChips(const InventoryItem &item)
{
    QStringList chips;
    if (item.variantOptions)
        for (auto it = item.variantOptions->cbegin(); it != item.variantOptions->cend(); ++it)
            chips << it.key() + QStringLiteral(": ") + it.value();
    return chips;
}

} // namespace

// Sized from the fractional advance: the rounded one can fall short of the text by a fraction,
// and the chip then elides the very text it was made for ("Size..." for "Size: L").
int stockTileChipWidth(const QFont &font, const QString &chip)
{
    // The 16 is the 8 pixel inset on each side of the text, and the 2 is slack. An advance of 41.3
    // rounds up to 42 and gives a chip of 60, which leaves 44 for the text.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(chip))) + 2 + 16;
}

QString stockTileChipText(const QFont &font, const QString &chip, int chipWidth)
{
    // The 16 must match the insets in stockTileChipWidth and in paint(), or the text is cut too
    // early or too late. Eliding matters only for a chip that the layout has narrowed to the line
    // width.
    return QFontMetricsF(font).elidedText(chip, Qt::ElideRight, chipWidth - 16);
}

namespace {

// Everything a tile shows but its spoken text, which the painter has no use for.
StockTileView stockTileFigures(const InventoryItem &item, const QDateTime &now, const QColor &muted)
{
    StockTileView view;
    view.title = stockTileTitle(item);
    // The first match wins, so the order sets the priority. With a reorder level of 5, a quantity
    // of 5 is low stock even if the item also expires soon, and a quantity of 0 is out of stock
    // whatever its date.
    if (item.quantity == 0) {
        view.statusKey = QStringLiteral("status.out_of_stock");
        view.statusColor = stockTileRed;
    } else if (item.quantity > 0 && item.quantity <= item.reorderLevel) {
        view.statusKey = QStringLiteral("status.low_stock");
        view.statusColor = stockTileOrange;
    } else if (item.isExpiringSoon(now)) {
        view.statusKey = QStringLiteral("status.expiring");
        view.statusColor = stockTileAmber;
    } else {
        view.statusKey = QStringLiteral("status.in_stock");
        view.statusColor = stockTileGreen;
    }
    view.onHand = item.quantity;
    view.reserved = item.quantityReserved.value_or(0);
    view.incoming = item.quantityIncoming.value_or(0);
    // This can fall below zero: 3 on hand with 5 reserved gives -2, which is shown as it is, in
    // red.
    view.available = item.quantity - view.reserved;
    view.reservedColor = view.reserved >= 1 ? stockTileOrange : muted;
    view.incomingColor = view.incoming >= 1 ? stockTileBlue : muted;
    view.availableColor = view.available > 0 ? stockTileGreen : stockTileRed;
    return view;
}

// Where each part of a tile goes, for painting and for the row height alike.
struct StockTileGeometry {
    QRect card, thumb, title, pill, strip;
    // Both lists run parallel to stockTileInfoLines and stockTileChips: the same index means the
    // same text.
    QList<QRect> lines;
    QList<QRect> chips;
};

// Only the left, top and width of the row matter. The height follows from the content, and the
// card's bottom is replaced at the end, which is why height() can pass an arbitrary 1000.
StockTileGeometry stockTileLayout(const InventoryItem &item, const QRect &row, const QFont &font,
                                  const QString &statusText)
{
    StockTileGeometry g;
    g.card = row.adjusted(8, stockTileMargin, -8, -stockTileMargin);
    g.thumb = QRect(g.card.left() + stockTilePad, g.card.top() + stockTilePad, stockTileThumb, stockTileThumb);
    QFont small = font;
    small = fontWithPoints(small, fontPoints(font) * 0.85);
    const QFontMetrics smallMetrics(small);
    // The 36 covers what paint() puts around the text: 26 on the left for the icon and its gaps, 8
    // on the right, and 2 to spare.
    const int pillWidth = smallMetrics.horizontalAdvance(statusText) + 36;
    g.pill = QRect(g.card.right() - stockTilePad - pillWidth, g.card.top() + stockTilePad, pillWidth, 24);
    const int textLeft = g.thumb.right() + stockTilePad;
    // The title and lines get what is left between the thumbnail and the pill. The floor of 40
    // keeps the width positive when the row is narrow or the status text long.
    const int textWidth = std::max(40, g.pill.left() - 8 - textLeft);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    // A wrapped bounding box may grow taller than the rectangle passed in, so the height is capped
    // again below at two lines. Painting clips the title to that box.
    const QRect titleBound = boldMetrics.boundingRect(QRect(0, 0, textWidth, boldMetrics.lineSpacing() * 2),
                                                      Qt::TextWordWrap, stockTileTitle(item));
    int y = g.card.top() + stockTilePad;
    g.title = QRect(textLeft, y, textWidth, std::min(titleBound.height(), boldMetrics.lineSpacing() * 2));
    y = g.title.bottom() + 4;
    for (qsizetype i = 0; i < stockTileInfoLines(item).size(); ++i) {
        g.lines << QRect(textLeft, y, textWidth, stockTileLine);
        y += stockTileLine;
    }
    int x = textLeft;
    const int chipsRight = g.card.right() - stockTilePad;
    bool anyChip = false;
    for (const QString &chip : stockTileChips(item)) {
        // A chip is never wider than a whole line; one with longer text is elided when painted.
        const int w = std::min(stockTileChipWidth(small, chip), chipsRight - textLeft);
        // Chips flow like words. With the text starting at 91 and a right limit of 300, widths of
        // 60 and 70 end at 151 and 227; a third of 80 would run from 233 to 313, so it starts
        // again at 91, 26 pixels lower.
        if (anyChip && x + w > chipsRight) {
            x = textLeft;
            y += stockTileChip + 4;
        }
        // The gap above the chips is added once, and only if there are chips.
        if (!anyChip)
            y += 4;
        g.chips << QRect(x, y, w, stockTileChip);
        x += w + 6;
        anyChip = true;
    }
    // Until here y is the top of the last chip row, so that row's own height is still to be added.
    if (anyChip)
        y += stockTileChip;
    // The strip goes below whichever reaches lower, the thumbnail or the text, so a tile with
    // little text keeps room for its picture.
    const int top = std::max(g.thumb.bottom(), y) + stockTilePad;
    g.strip = QRect(g.card.left(), top, g.card.width(), stockTileStrip);
    g.card.setBottom(g.strip.bottom());
    return g;
}

// Measures and paints the tiles of a stock list from its rows.
class StockTilePainter {
public:
    // The rows are borrowed, not copied: the list must outlive the painter and stay at the same
    // address. They are read afresh at each call, so a change of rows needs no notice to the
    // painter.
    StockTilePainter(std::function<QDateTime()> now, const QList<InventoryItem> *rows, QWidget *viewport)
        : m_now(std::move(now)), m_rows(rows), m_viewport(viewport)
    {
    }

    int height(int row, int width, const QFont &font) const
    {
        // A row past the end measures 0 here and draws nothing in paint().
        if (row < 0 || row >= m_rows->size())
            return 0;
        const InventoryItem &item = m_rows->at(row);
        // The grey only fills the parameter, as measuring uses no colours. The status key does
        // matter, because its translated text sets the pill's width and so how the title wraps.
        const StockTileView view = stockTileFigures(item, m_now(), QColor(0x75, 0x75, 0x75));
        const StockTileGeometry g = stockTileLayout(item, QRect(0, 0, width, 1000), font, stockTileTr(view.statusKey));
        // bottom() is the last pixel row inside the card, hence the extra 1. A card starting at 4
        // whose thumbnail ends at 75 has its strip from 87 to 138, and the row is 138 + 4 + 1 =
        // 143 high.
        return g.card.bottom() + stockTileMargin + 1;
    }

    void paint(QPainter *painter, int row, const QRect &box, const QFont &font) const
    {
        if (row < 0 || row >= m_rows->size())
            return;
        const InventoryItem &item = m_rows->at(row);
        // The theme's colours: the list's style sheet leaves its own palette's base transparent.
        const QPalette palette = AppTheme::current().palette();
        const QColor muted = palette.color(QPalette::PlaceholderText);
        const StockTileView view = stockTileFigures(item, m_now(), muted);
        const QString statusText = stockTileTr(view.statusKey);
        const StockTileGeometry g = stockTileLayout(item, box, font, statusText);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        // The half pixel inset centres the one pixel outline on whole pixels and keeps it inside
        // the card.
        card.addRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        painter->fillPath(card, palette.color(QPalette::Base));
        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        painter->drawPath(card);
        // The inner save and restore limit the clip to the strip, whose lower corners must follow
        // the card's rounding. Without the restore, everything painted afterwards would be clipped
        // too.
        painter->save();
        painter->setClipPath(card);
        painter->fillRect(g.strip, palette.color(QPalette::AlternateBase));
        painter->setPen(palette.color(QPalette::Midlight));
        painter->drawLine(g.strip.topLeft(), g.strip.topRight());
        painter->restore();

        paintThumb(painter, g.thumb, item, palette);

        QFont bold = font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(palette.color(QPalette::Text));
        painter->drawText(g.title, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, view.title);

        QFont small = font;
        small = fontWithPoints(small, fontPoints(font) * 0.85);
        painter->setFont(small);
        const QStringList lines = stockTileInfoLines(item);
        const bool hasHs = item.hsCode && !item.hsCode->isEmpty();
        for (qsizetype i = 0; i < lines.size() && i < g.lines.size(); ++i) {
            const bool isWarehouse = item.warehouseName && i == lines.size() - 1;
            painter->setPen(isWarehouse ? palette.color(QPalette::Highlight)
                                        : (hasHs && i == 0 ? palette.color(QPalette::Text) : muted));
            painter->drawText(g.lines[i], Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(small).elidedText(lines[i], Qt::ElideRight, g.lines[i].width()));
        }
        const QStringList chips = stockTileChips(item);
        for (qsizetype i = 0; i < chips.size() && i < g.chips.size(); ++i) {
            painter->setPen(palette.color(QPalette::Mid));
            painter->setBrush(palette.color(QPalette::AlternateBase));
            painter->drawRoundedRect(QRectF(g.chips[i]).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(g.chips[i].adjusted(8, 0, -8, 0), Qt::AlignVCenter,
                              stockTileChipText(small, chips[i], g.chips[i].width()));
        }

        // The pill takes its fill and border from the status colour at 10% and 35% opacity, so a
        // status needs just one colour.
        QColor tint = view.statusColor;
        tint.setAlphaF(0.10);
        QColor border = view.statusColor;
        border.setAlphaF(0.35);
        painter->setPen(border);
        painter->setBrush(tint);
        painter->drawRoundedRect(QRectF(g.pill).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        // An offset of 5 centres the 14 pixel icon in the 24 pixel pill. The icon ends at 8 + 14 =
        // 22, and the text starts 4 further on, at 26.
        painter->drawPixmap(g.pill.left() + 8, g.pill.top() + 5,
                            stockTilePixmap(stockTileStatusIcon(view.statusKey), view.statusColor, 14,
                                            painter->device()->devicePixelRatioF()));
        painter->setPen(view.statusColor);
        painter->drawText(g.pill.adjusted(26, 0, -8, 0), Qt::AlignVCenter, statusText);

        struct Figure {
            const char *key;
            int value;
            QColor color;
            bool bold;
        };
        const Figure figures[] = {
            {"stats.on_hand", view.onHand, palette.color(QPalette::Text), false},
            {"stats.reserved", view.reserved, view.reservedColor, false},
            {"stats.incoming", view.incoming, view.incomingColor, false},
            {"stats.available", view.available, view.availableColor, true},
        };
        // Whole pixel cells: a strip 386 wide gives four cells of 96 and leaves 2 pixels unused at
        // the right.
        const int cell = g.strip.width() / 4;
        for (int i = 0; i < 4; ++i) {
            const QRect area(g.strip.left() + i * cell, g.strip.top(), cell, g.strip.height());
            if (i > 0) {
                painter->setPen(palette.color(QPalette::Midlight));
                painter->drawLine(area.left(), area.top() + 10, area.left(), area.bottom() - 10);
            }
            QFont number = font;
            number.setBold(figures[i].bold);
            painter->setFont(number);
            painter->setPen(figures[i].color);
            // The number is centred in the upper half of its cell and the caption in the lower
            // half.
            painter->drawText(area.adjusted(0, 6, 0, -area.height() / 2), Qt::AlignCenter,
                              QString::number(figures[i].value));
            painter->setFont(small);
            painter->setPen(muted);
            painter->drawText(area.adjusted(0, area.height() / 2, 0, -4), Qt::AlignCenter,
                              stockTileTr(QString::fromLatin1(figures[i].key)));
        }
        painter->restore();
    }

private:
    // Draws the picture if the loader already has it in its cache. Otherwise it draws a
    // placeholder icon and asks for the picture, whose arrival repaints the viewport and brings
    // the code back here.
    void paintThumb(QPainter *painter, const QRect &rect, const InventoryItem &item, const QPalette &palette) const
    {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect), 10, 10);
        painter->save();
        painter->setClipPath(clip);
        const qreal ratio = painter->device()->devicePixelRatioF();
        // Device pixels: a 60 pixel thumbnail at a ratio of 1.5 is decoded at 90 by 90. The cache
        // lookup and the load must use the same size.
        const QSize decode = rect.size() * ratio;
        const QString url = item.productThumbnailUrl.value_or(QString());
        std::optional<QImage> image;
        if (!url.isEmpty()) {
            image = NetworkImageLoader::instance().cached(url, decode);
            // Painting runs many times while a picture loads, so each URL is requested once per
            // painter. A failed load is not repeated by later repaints either.
            if (!image && !m_asked.contains(url)) {
                m_asked.insert(url);
                // The answer can come after the list is gone, so the callback checks the viewport
                // before touching it.
                QPointer<QWidget> viewport(m_viewport);
                NetworkImageLoader::instance().load(url, decode, m_viewport, [viewport](const QImage &, const QString &) {
                    if (viewport)
                        viewport->update();
                });
            }
        }
        if (image && !image->isNull()) {
            // The picture is scaled to cover the square and its middle is cut out. For a 90 by 90
            // target, one scaled to 120 by 90 loses 15 pixels on each side.
            const QImage scaled = image->scaled(decode, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            painter->drawImage(QRectF(rect), scaled,
                               QRectF((scaled.width() - decode.width()) / 2.0, (scaled.height() - decode.height()) / 2.0,
                                      decode.width(), decode.height()));
        } else {
            painter->fillRect(rect, palette.color(QPalette::AlternateBase));
            painter->drawPixmap(rect.center().x() - 12, rect.center().y() - 12,
                                stockTilePixmap(QStringLiteral("home_inventory"), palette.color(QPalette::PlaceholderText),
                                                24, ratio));
        }
        painter->restore();
    }

    std::function<QDateTime()> m_now;
    const QList<InventoryItem> *m_rows;
    QWidget *m_viewport;
    // Mutable because paint() is const but still has to remember which URLs it has requested.
    mutable QSet<QString> m_asked;
};

// One action of the sheet: a flat button whose badge, texts and chevron are labels in a layout on
// top of it.
class StockActionSheetRow final : public QPushButton {
public:
    StockActionSheetRow(const QString &objectName, const QString &icon, const QColor &accent, const QString &title,
                        const QString &subtitle, QWidget *parent)
        : QPushButton(parent)
    {
        setObjectName(objectName);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // The button itself has no text, so a screen reader needs the title and subtitle given
        // here.
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setMinimumHeight(60);
        auto *badge = plainLabel(this);
        badge->setFixedSize(44, 44);
        badge->setAlignment(Qt::AlignCenter);
        // The badge is filled with the accent at 10% opacity, while its icon keeps the full
        // colour.
        QColor tint = accent;
        tint.setAlphaF(0.10);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(tint.name(QColor::HexArgb)));
        badge->setPixmap(SvgIcon::pixmap(icon, accent, 22, devicePixelRatioF()));
        auto *titleLabel = plainLabel(title, this);
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        auto *subtitleLabel = plainLabel(subtitle, this);
        subtitleLabel->setForegroundRole(QPalette::PlaceholderText);
        auto *chevron = plainLabel(this);
        chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), palette().color(QPalette::PlaceholderText),
                                           18, devicePixelRatioF()));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(titleLabel);
        texts->addWidget(subtitleLabel);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(12);
        row->addWidget(badge);
        row->addLayout(texts, 1);
        row->addWidget(chevron);
        // The labels cover most of the button. Letting mouse events through them makes a click
        // anywhere on the row reach the button.
        for (QLabel *label : {badge, titleLabel, subtitleLabel, chevron})
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
};

// Parameters are taken by value because they are kept in the coroutine's frame while it waits for
// the page; references could dangle by then. Without an anchor or a page factory it ends without
// doing anything.
Job<> stockTileRunAction(QPointer<QWidget> anchor, StockDashboardServices services, StockAction action,
                         InventoryItem item, std::function<void()> onDone)
{
    if (!anchor || !services.actionPage)
        co_return;
    Navigator *navigator = Navigator::holding(anchor);
    QWidget *page = services.actionPage(action, item);
    // The page has no owner until it is pushed, so it is deleted here when there is no navigator.
    // Deleting a null page does nothing.
    if (!navigator || !page) {
        delete page;
        co_return;
    }
    // Indexed by the numeric value of the action, so the order must follow the StockAction
    // enumerators, and a new action needs an entry here.
    static const char *const routes[] = {"/stock-in", "/stock-out", "/stock-adjustment", "/stock-transfer"};
    const QVariant result = co_await navigator->pushPage(
        page, RouteSettings{QString::fromLatin1(routes[static_cast<int>(action)]), {}});
    // Only a stored bool of true counts as a movement made. A page closed without a result, or
    // with a value of another type, leaves onDone uncalled.
    if (result.metaType() == QMetaType::fromType<bool>() && result.toBool() && onDone)
        onDone();
}

} // namespace

// A missing or blank name falls back to the product id, so a title is not left empty for want of a
// name. The name is returned untrimmed.
QString stockTileTitle(const InventoryItem &item)
{
    if (item.productName && !item.productName->trimmed().isEmpty())
        return *item.productName;
    return item.productId;
}

// Adds the spoken sentence to the painted figures, filled with the translated status and not its
// key, and with the quantity on hand.
StockTileView stockTileView(const InventoryItem &item, const QDateTime &now, const QColor &muted)
{
    StockTileView view = stockTileFigures(item, now, muted);
    view.announcement = stockTileTr(QStringLiteral("item.semantics"),
                                    {{"name", item.productName.value_or(item.productId)},
                                     {"status", stockTileTr(view.statusKey)},
                                     {"quantity", QString::number(item.quantity)}});
    return view;
}


// Defines the list's nested Painter on top of the class local to this file, inheriting its
// constructor.
class StockTileList::Painter final : public StockTilePainter {
public:
    using StockTilePainter::StockTilePainter;
};

// The callbacks use m_painter, which is set only after the base class is constructed, so they must
// not run before then. The viewport comes from the base and is therefore ready for the painter.
// The font is read at each call, which lets a new font take effect without a new painter.
StockTileList::StockTileList(std::function<QDateTime()> now, QWidget *parent)
    : CardListView(CardDelegate{[this](int index, int width) { return m_painter->height(index, width, font()); },
                                {},
                                {},
                                [this](QPainter &painter, int index, const QRect &box) {
                                    m_painter->paint(&painter, index, box, font());
                                }},
                   parent),
      m_painter(std::make_shared<Painter>(std::move(now), &m_items, viewport()))
{
    setObjectName(QStringLiteral("stockTileList"));
    setMouseTracking(true);
}

StockTileList::~StockTileList() = default;

void StockTileList::setItems(const QList<InventoryItem> &items)
{
    // The rows are replaced before the reset, since heights are measured from m_items.
    m_items = items;
    reset(int(m_items.size()));
    viewport()->update();
}

void StockTileList::appendItems(const QList<InventoryItem> &items)
{
    // The list keeps its place; only the new rows are measured and placed.
    if (items.isEmpty())
        return;
    // The rows must be in m_items before the count grows, because the painter gives a height of 0
    // for a row it cannot find.
    m_items.append(items);
    setCount(int(m_items.size()));
    viewport()->update();
}

// Item rectangles are in content coordinates, so the scroll offset is taken off: a tile at 500 in
// a list scrolled by 300 is at 200 in the viewport. A row that has not been placed gives an empty
// rectangle.
QRect StockTileList::tileRect(int row) const
{
    if (row < 0 || row >= itemRects().size())
        return {};
    return itemRects().at(row).translated(0, -verticalScrollBar()->value());
}

// The reverse of tileRect: the scroll offset is added to turn a viewport position into a content
// position.
int StockTileList::rowAtViewport(const QPoint &pos) const
{
    return list().rowAt(pos.x(), pos.y() + verticalScrollBar()->value());
}

void StockTileList::changeEvent(QEvent *event)
{
    CardListView::changeEvent(event);
    // A tile's height follows the font.
    if (event->type() == QEvent::FontChange) {
        // Heights measured with the old font have to be dropped first, or the new layout would
        // reuse them.
        list().forgetHeights();
        relayout();
    }
}

void StockTileList::mousePressEvent(QMouseEvent *event)
{
    // Another button, or a press outside the tiles, stores -1, which no release can match.
    m_pressed = event->button() == Qt::LeftButton ? rowAtViewport(event->position().toPoint()) : -1;
    CardListView::mousePressEvent(event);
}

void StockTileList::mouseReleaseEvent(QMouseEvent *event)
{
    const int row = event->button() == Qt::LeftButton ? rowAtViewport(event->position().toPoint()) : -1;
    // Pressing one tile and releasing on another does nothing. The last test covers a list that
    // became shorter between press and release.
    const bool activated = row >= 0 && row == m_pressed && row < m_items.size();
    m_pressed = -1;
    CardListView::mouseReleaseEvent(event);
    // Emitted last, so a slot that opens a sheet or reloads the list runs after the press is
    // cleared and the base class has handled the event.
    if (activated)
        Q_EMIT tileActivated(m_items.at(row));
}

// Builds the sheet from a header describing the item and one row per action, then opens it and
// returns without waiting for a choice. onDone is called only if the chosen action's page returns
// true.
void showStockActionSheet(QWidget *anchor, const InventoryItem &item, const StockDashboardServices &services,
                          std::function<void()> onDone)
{
    auto *sheet = new BottomSheet(anchor, true, 640);
    sheet->setObjectName(QStringLiteral("stockActionSheet"));
    // The sheet deletes itself when it closes, so nobody has to keep a pointer to it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *column = sheet->column();

    auto *header = new QWidget(sheet);
    header->setObjectName(QStringLiteral("stockActionSheetHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    auto *thumb = plainLabel(header);
    thumb->setFixedSize(52, 52);
    thumb->setAlignment(Qt::AlignCenter);
    thumb->setStyleSheet(QStringLiteral("background: palette(alternate-base); border-radius: 10px;"));
    // The icon stands in until the picture arrives, and stays if there is no URL or the load gives
    // a null image.
    thumb->setPixmap(SvgIcon::pixmap(QStringLiteral("home_inventory"), thumb->palette().color(QPalette::PlaceholderText),
                                     24, thumb->devicePixelRatioF()));
    if (item.productThumbnailUrl && !item.productThumbnailUrl->isEmpty()) {
        // The sheet may be closed before the picture arrives, which deletes the label, so the
        // callback checks it first.
        QPointer<QLabel> target(thumb);
        NetworkImageLoader::instance().load(*item.productThumbnailUrl, QSize(52, 52) * thumb->devicePixelRatioF(), thumb,
                                            [target](const QImage &image, const QString &) {
                                                if (target && !image.isNull())
                                                    target->setPixmap(QPixmap::fromImage(image.scaled(
                                                        target->size() * target->devicePixelRatioF(),
                                                        Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
                                            });
    }
    auto *texts = new QVBoxLayout;
    auto *title = plainLabel(stockTileTitle(item), header);
    title->setObjectName(QStringLiteral("stockActionSheetTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    if (item.variantSku) {
        auto *sku = plainLabel(*item.variantSku, header);
        sku->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(sku);
    }
    // The row is one warehouse's stock: the sheet says which, as its tile does.
    if (item.warehouseName && !item.warehouseName->isEmpty()) {
        auto *warehouse = plainLabel(*item.warehouseName, header);
        warehouse->setObjectName(QStringLiteral("stockActionSheetWarehouse"));
        warehouse->setForegroundRole(QPalette::Highlight);
        texts->addWidget(warehouse);
    }
    const QStringList chips = stockTileChips(item);
    if (!chips.isEmpty()) {
        auto *chipLabel = plainLabel(chips.join(QStringLiteral("  ·  ")), header);
        chipLabel->setWordWrap(true);
        texts->addWidget(chipLabel);
    }
    headerRow->addWidget(thumb);
    headerRow->addLayout(texts, 1);
    column->addWidget(header);
    auto *divider = new QFrame(sheet);
    divider->setFrameShape(QFrame::HLine);
    divider->setForegroundRole(QPalette::Midlight);
    column->addWidget(divider);

    struct Entry {
        StockAction action;
        const char *name;
        const char *key;
        const char *icon;
        QColor accent;
        const char *permission;
    };
    // Each entry names the permission needed under "inventory"; the adjustment asks for "manage",
    // not a name of its own. The title and subtitle texts are found by adding ".title" and
    // ".subtitle" to the key.
    const Entry entries[] = {
        {StockAction::stockIn, "stockActionIn", "actions.stock_in", "add", stockTileGreen, "stock-in"},
        {StockAction::stockOut, "stockActionOut", "actions.stock_out", "arrow_down", stockTileRed, "stock-out"},
        {StockAction::adjustment, "stockActionAdjust", "actions.stock_adjustment", "home_tune", stockTileBlue, "manage"},
        {StockAction::transfer, "stockActionTransfer", "actions.stock_transfer", "home_local_shipping", stockTilePurple,
         "transfer"},
    };
    // The sheet can outlive the anchor. Through this guarded pointer, a choice made after the
    // anchor is gone does nothing.
    QPointer<QWidget> context(anchor);
    for (const Entry &entry : entries) {
        const QString key = QString::fromLatin1(entry.key);
        auto *row = new StockActionSheetRow(QString::fromLatin1(entry.name), QString::fromLatin1(entry.icon),
                                            entry.accent, stockTileTr(key + QStringLiteral(".title")),
                                            stockTileTr(key + QStringLiteral(".subtitle")), nullptr);
        // In hide mode the guard decides whether the row is shown, so the guard and not the row
        // goes into the column.
        auto *guard = new PermissionGuard(row, PermissionGuardMode::hide, QStringLiteral("inventory"),
                                          QString::fromLatin1(entry.permission), services.permissions.data(), sheet);
        column->addWidget(guard);
        // Everything is captured by copy because this function has returned by the time of the
        // click, and the item, the services and the entries array would be gone.
        QObject::connect(row, &QPushButton::clicked, sheet, [sheet, context, services, action = entry.action, item,
                                                             onDone] {
            // The sheet is finished before the action starts, so it does not stay open over the
            // page being pushed.
            sheet->finish();
            (void)stockTileRunAction(context, services, action, item, onDone);
        });
    }
    column->addSpacing(8);
    sheet->open();
}

} // namespace zv
