/*
 * Draws a read-only summary of the draft: a strip of photo tiles, then a framed box for each group
 * that has lines. The constructor and setInputs store the data and call render, which throws away
 * the previous content and builds it anew. Which photos count and what the boxes say is decided by
 * usableReviewImages and createReviewBoxes; the helpers here only lay the results out.
 */
#include "feature/product/presentation/pages/create/create_review_step.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "feature/product/presentation/pages/create/create_step_texts.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace zv::create_page {

namespace {

// Tile edge in pixels, shared by the decoding, the crop, the badge position and the strip height.
constexpr int kReviewTileSize = 84;

// Gives #AARRGGBB, a form Qt style sheets accept, so a partly transparent theme colour keeps its
// alpha.
QString reviewRgba(const QColor &c)
{
    return c.name(QColor::HexArgb);
}

// A local photo scaled to cover the tile; decoded at the tile's size.
QLabel *reviewLocalPhoto(const QString &path, QWidget *parent)
{
    auto *label = plainLabel(parent);
    label->setFixedSize(kReviewTileSize, kReviewTileSize);
    QImageReader reader(path);
    // Turns the photo by its stored orientation after decoding, while size and setScaledSize work
    // on the unturned picture. The tile is square, so a scaled size that covers it still does
    // after a quarter turn.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid()) {
        // Expanding makes the shorter side match the tile: 4000 x 3000 becomes 112 x 84. Setting
        // this before read avoids decoding the photo at full size; a reader that reports no size
        // skips it.
        const QSize scaled = full.scaled(kReviewTileSize, kReviewTileSize, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
    }
    const QImage image = reader.read();
    // A missing or unreadable file leaves an empty label of the same fixed size, so the row keeps
    // its shape.
    if (!image.isNull()) {
        // Cuts the middle square: at 112 x 84 the left offset is (112 - 84) / 2 = 14 and the top
        // offset 0.
        const QImage cropped = image.copy(QRect(QPoint((image.width() - kReviewTileSize) / 2, (image.height() - kReviewTileSize) / 2),
                                                QSize(kReviewTileSize, kReviewTileSize)));
        label->setPixmap(QPixmap::fromImage(cropped));
    }
    return label;
}

// Shows one photo, with a badge when it is the cover. Picture and badge are placed by setGeometry
// instead of a layout so that they can overlap.
QWidget *reviewImageTile(const QVariant &image, bool cover, QWidget *parent)
{
    auto *tile = new QFrame(parent);
    tile->setObjectName(QStringLiteral("createReviewImageTile"));
    tile->setFixedSize(kReviewTileSize, kReviewTileSize);
    auto *stack = new QVBoxLayout(tile);
    stack->setContentsMargins(0, 0, 0, 0);
    QWidget *picture = nullptr;
    // A picked file is read from disk; everything else is taken as text and handed to the network
    // image.
    if (const std::optional<PickedFile> file = pickedFileFrom(image))
        picture = reviewLocalPhoto(file->path, tile);
    else
        picture = new AppNetworkImage(image.toString().trimmed(), kReviewTileSize, kReviewTileSize, ImageFit::cover, nullptr,
                                      nullptr, tile);
    picture->setGeometry(0, 0, kReviewTileSize, kReviewTileSize);
    if (cover) {
        const AppTheme &theme = AppTheme::current();
        auto *badge = plainLabel(t("product.edit.media.cover_badge"), tile);
        badge->setObjectName(QStringLiteral("createReviewCoverBadge"));
        badge->setAlignment(Qt::AlignCenter);
        badge->setFont(theme.text(TextRole::labelSmall).withWeight(600).font());
        badge->setStyleSheet(QStringLiteral("color: white; background: %1;").arg(reviewRgba(theme.scheme().primary)));
        // Covers the bottom 20 pixels, from 64 to 84, and is raised so the picture does not hide
        // it.
        badge->setGeometry(0, kReviewTileSize - 20, kReviewTileSize, 20);
        badge->raise();
    }
    return tile;
}

QWidget *reviewGroup(const ReviewBox &box, QWidget *parent)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &s = theme.scheme();
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("createReviewGroup_") + box.id);
    // The box id makes the object name, and so the selector, specific to this frame. The labels
    // and dividers inside are QFrames too and would otherwise get the border.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid %2; border-radius: 12px; }")
                             .arg(frame->objectName(), reviewRgba(s.outlineVariant)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *title = plainLabel(t(box.titleKey), frame);
    title->setObjectName(QStringLiteral("createReviewGroupTitle"));
    title->setFont(theme.text(TextRole::titleSmall).withWeight(600).font());
    title->setStyleSheet(QStringLiteral("color: %1;").arg(reviewRgba(theme.primaryText())));
    column->addWidget(title);
    const auto divider = [&] {
        auto *line = new QFrame(frame);
        line->setFrameShape(QFrame::HLine);
        line->setStyleSheet(QStringLiteral("color: %1;").arg(reviewRgba(s.outlineVariant)));
        column->addWidget(line);
    };
    divider();
    for (qsizetype i = 0; i < box.lines.size(); ++i) {
        // The title already has a divider under it, so the first line adds none. Three lines give
        // three dividers in all.
        if (i > 0)
            divider();
        auto *row = new QHBoxLayout;
        auto *label = plainLabel(t(box.lines[i].labelKey), frame);
        label->setFixedWidth(150);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(reviewRgba(s.onSurfaceVariant)));
        auto *value = plainLabel(box.lines[i].value, frame);
        value->setObjectName(QStringLiteral("createReviewValue"));
        // The value labels share one object name; this property tells which entry a label shows.
        value->setProperty("labelKey", box.lines[i].labelKey);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(label, 0, Qt::AlignTop);
        row->addWidget(value, 1);
        column->addLayout(row);
    }
    return frame;
}

} // namespace

// The host and its column must be in place before render, which parents the content to widget()
// and adds it to m_column.
CreateReviewStep::CreateReviewStep(const OrderedVariantMap &data, const QVariantList &images, QWidget *parent)
    : QScrollArea(parent), m_data(data), m_images(images)
{
    setObjectName(QStringLiteral("create_step_4"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto *host = new QWidget(this);
    m_column = new QVBoxLayout(host);
    m_column->setContentsMargins(16, 16, 16, 24);
    setWidget(host);
    render();
}

void CreateReviewStep::setInputs(const OrderedVariantMap &data, const QVariantList &images)
{
    // Equal input keeps the present widgets. A rebuild would create the photo tiles again and lose
    // the strip's scroll position.
    if (data == m_data && images == m_images)
        return;
    m_data = data;
    m_images = images;
    render();
}

void CreateReviewStep::render()
{
    // Null only on the first run. Deleting the old content takes its tiles and boxes with it, so
    // no pointer to them may be kept between renders.
    if (m_content) {
        m_column->removeWidget(m_content);
        delete m_content;
    }
    m_content = new QWidget(widget());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    // The count in the header and the cover badge follow the filtered list, so the first usable
    // photo is the cover even if an entry before it was dropped.
    const QVariantList photos = usableReviewImages(m_images);
    if (!photos.isEmpty()) {
        auto *header = plainLabel(t("product.create.review.images_label", {{"count", QString::number(photos.size())}}), m_content);
        header->setObjectName(QStringLiteral("createReviewImagesLabel"));
        header->setFont(AppTheme::current().text(TextRole::titleSmall).withWeight(600).font());
        column->addWidget(header);
        auto *strip = new QScrollArea(m_content);
        strip->setObjectName(QStringLiteral("createReviewImages"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // 84 + 16 = 100 pixels, which leaves height beyond the tiles for a horizontal scroll bar.
        strip->setFixedHeight(kReviewTileSize + 16);
        auto *tiles = new QWidget(strip);
        auto *row = new QHBoxLayout(tiles);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (qsizetype i = 0; i < photos.size(); ++i)
            row->addWidget(reviewImageTile(photos.at(i), i == 0, tiles));
        row->addStretch(1);
        strip->setWidget(tiles);
        strip->setWidgetResizable(true);
        column->addWidget(strip);
    }
    for (const ReviewBox &box : createReviewBoxes(m_data))
        if (!box.lines.isEmpty())
            column->addWidget(reviewGroup(box, m_content));
    // Takes up the spare height, so the boxes stay together at the top of a tall window.
    column->addStretch(1);
    m_column->addWidget(m_content);
}

} // namespace zv::create_page
