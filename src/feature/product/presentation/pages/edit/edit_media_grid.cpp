/*
 * Draws the picture tiles of the editing wizard and turns clicks, held presses and drops on them
 * into calls of one shared set of callbacks. The grid is given a full list of tile descriptions at
 * a time, matches it by key with the tiles it has, and places them three to a row. A tile stacks
 * its picture, a painted decoration, an upload overlay, the drag handle and the remove button.
 * Nothing here changes the order or the cover by itself: the owner of the callbacks does that and
 * then hands in a new list.
 */
#include "feature/product/presentation/pages/edit/edit_media_grid.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "feature/product/presentation/pages/create/create_fields.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/svg_icon.h"

#include <QDragEnterEvent>
#include <QImageReader>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace zv::edit_wizard {

namespace {

constexpr int kEditMediaSpacing = 10;
constexpr int kEditMediaLongPressMs = 500;

// Null data, another format or text that is not a number gives none, so foreign drags are ignored.
// The index is not checked against the number of tiles here.
std::optional<int> editMediaDraggedIndex(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(kEditMediaMime)))
        return std::nullopt;
    bool ok = false;
    const int index = mime->data(QString::fromLatin1(kEditMediaMime)).toInt(&ok);
    return ok ? std::optional<int>(index) : std::nullopt;
}

// A picked picture, decoded once at the tile's size and cropped to fill it.
class EditMediaLocalPhoto final : public QWidget {
public:
    EditMediaLocalPhoto(QString path, QWidget *parent) : QWidget(parent), m_path(std::move(path))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QSize want = size() * devicePixelRatioF();
        // Decodes again only when the tile has grown well past the last decode: one made for 200
        // pixels serves up to 401 and is redone at 402. Both members are set on failure too, so an
        // unreadable file is not tried again at each repaint.
        if (!m_tried || m_decodedFor.width() < want.width() / 2) {
            m_tried = true;
            QImageReader reader(m_path);
            reader.setAutoTransform(true);
            // The picture is kept at about tile size: 4000 by 3000 for a 200 pixel tile becomes
            // 266 by 200. The size applies before the rotation from the file's orientation mark,
            // which still fills the tile because tiles are square.
            if (reader.size().isValid())
                reader.setScaledSize(reader.size().scaled(want, Qt::KeepAspectRatioByExpanding));
            m_image = reader.read();
            m_decodedFor = want;
        }
        QPainter p(this);
        p.fillRect(rect(), AppTheme::current().scheme().surfaceContainerHigh);
        if (m_image.isNull())
            return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF scaled = QSizeF(m_image.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled), m_image);
    }

private:
    QString m_path;
    QImage m_image;
    QSize m_decodedFor;
    bool m_tried = false;
};

// What a tile draws over its picture: the frame, the bottom shade, the cover strip, the new
// badge and, while its picture is dragged, a fading veil.
class EditMediaTileDecor final : public QWidget {
public:
    explicit EditMediaTileDecor(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }
    bool cover = false;
    bool highlight = false;
    bool isNew = false;
    bool faded = false;

protected:
    // The order of painting counts: shade, strip and badge lie under the fading veil, and the
    // frame comes last, with the clip off, so that none of them covers it.
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &s = AppTheme::current().scheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect());
        QPainterPath clip;
        clip.addRoundedRect(box, 12, 12);
        p.setClipPath(clip);
        // The gradient spans the lowest 40 percent; above its start the fill takes the first,
        // fully clear colour. In a tile 100 high it begins at y = 60.
        QLinearGradient shade(box.bottomLeft() - QPointF(0, box.height() * 0.4), box.bottomLeft());
        shade.setColorAt(0, QColor(0, 0, 0, 0));
        shade.setColorAt(1, QColor(0, 0, 0, 110));
        p.fillRect(box, shade);
        if (cover) {
            const QRectF strip(box.left(), box.bottom() - 22, box.width(), 22);
            p.fillRect(strip, s.primary);
            QFont f = font();
            f.setPixelSize(10);
            f.setBold(true);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(strip, Qt::AlignCenter, t("product.edit.media.cover_badge"));
        }
        if (isNew) {
            QFont f = font();
            f.setPixelSize(9);
            f.setBold(true);
            p.setFont(f);
            const QString text = t("product.edit.media.new_badge");
            // Starts right of the drag handle, which takes x from 8 to 34, and grows with the
            // translated text, leaving 6 pixels on either side.
            const QRectF badge(40, 11, QFontMetricsF(f).horizontalAdvance(text) + 12, 18);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2E, 0x7D, 0x32));
            p.drawRoundedRect(badge, 9, 9);
            p.setPen(Qt::white);
            p.drawText(badge, Qt::AlignCenter, text);
        }
        if (faded)
            p.fillRect(box, QColor(255, 255, 255, 150));
        p.setClipping(false);
        // A cover keeps its 3 pixel frame even when highlighted. The rectangle is moved in by half
        // the pen width, 1.5 for a cover, as the outer half of the line would otherwise be cut
        // off.
        const qreal width = cover ? 3 : (highlight ? 2.5 : 1);
        p.setPen(QPen(cover || highlight ? s.primary : s.outline, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
    }
};

// The drag handle: a press held for 500 ms asks for a drag.
class EditMediaHandle final : public QWidget {
public:
    EditMediaHandle(std::function<void()> onLongPress, QWidget *parent)
        : QWidget(parent), m_onLongPress(std::move(onLongPress)), m_timer(new QTimer(this))
    {
        setObjectName(QStringLiteral("editMediaHandle"));
        setFixedSize(26, 26);
        setCursor(Qt::OpenHandCursor);
        m_timer->setObjectName(QStringLiteral("editMediaHandleTimer"));
        m_timer->setSingleShot(true);
        m_timer->setInterval(kEditMediaLongPressMs);
        connect(m_timer, &QTimer::timeout, this, [this] {
            if (m_onLongPress)
                m_onLongPress();
        });
    }
    bool faded = false;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_timer->start();
        event->accept();
    }
    // A release before the timer fires cancels the drag. It is accepted because an ignored one
    // would travel up to the tile, which takes a release as choosing the cover.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        m_timer->stop();
        event->accept();
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(faded ? 0.35 : 1.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 150));
        p.drawEllipse(rect());
        p.drawPixmap(QPointF(5, 5), SvgIcon::pixmap(QStringLiteral("drag_indicator"), Qt::white, 16, devicePixelRatioF()));
    }

private:
    std::function<void()> m_onLongPress;
    QTimer *m_timer;
};

} // namespace

// One picture of the grid: a drop target keyed by the picture, kept while the picture stays.
class EditMediaTile final : public QWidget {
public:
    // The children are created from bottom to top, which sets their stacking. The picture widget
    // is chosen once and set() does not swap it, so a key has to go on standing for the same file
    // or address. The callbacks read m_position and m_index when they run, so they follow later
    // calls of set().
    EditMediaTile(const EditMediaTileSpec &spec, std::shared_ptr<EditMediaTileActions> actions, QWidget *parent)
        : QWidget(parent), m_actions(std::move(actions))
    {
        setAcceptDrops(true);
        setProperty("tileKey", spec.key);
        if (spec.image.file)
            m_picture = new EditMediaLocalPhoto(spec.image.file->path, this);
        else
            m_picture = new AppNetworkImage(spec.image.url.value_or(QString()), std::nullopt, std::nullopt, ImageFit::cover,
                                            nullptr, nullptr, this);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_decor = new EditMediaTileDecor(this);
        m_overlay = new create_page::MediaTileOverlay(std::nullopt, false, [this] {
            if (m_actions->retry)
                m_actions->retry(m_position);
        }, 12, this);
        m_handle = new EditMediaHandle([this] {
            if (m_actions->dragRequested)
                m_actions->dragRequested(m_index);
        }, this);
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("editMediaDelete"));
        m_delete->setIcon(SvgIcon::icon(QStringLiteral("close"), Qt::white, 14));
        m_delete->setFixedSize(26, 26);
        m_delete->setToolTip(t("product.edit.media.remove"));
        m_delete->setStyleSheet(QStringLiteral("QToolButton { background: rgba(0,0,0,0.6); border: none; border-radius: 13px; }"));
        connect(m_delete, &QToolButton::clicked, this, [this] {
            if (m_actions->remove)
                m_actions->remove(m_position);
        });
        set(spec);
    }

    // The position is the place in the whole list of images, the index the place among the visible
    // ones: with positions 0, 2 and 3 visible, the second tile has index 1 and position 2.
    void set(const EditMediaTileSpec &spec)
    {
        m_position = spec.position;
        m_index = spec.index;
        setObjectName(QStringLiteral("editMediaTile%1").arg(spec.index));
        setProperty("cover", spec.image.isCover);
        const bool isNew = spec.image.file.has_value();
        // Only a picked file that is uploading or has failed gets the overlay; a failure drops the
        // progress.
        const bool veil = isNew && (spec.failed || spec.uploading);
        m_overlay->set(spec.failed ? std::nullopt : spec.progress, spec.failed);
        m_overlay->setVisible(veil);
        if (m_decor->cover != spec.image.isCover || m_decor->isNew != isNew || m_decor->faded != spec.dragging) {
            m_decor->cover = spec.image.isCover;
            m_decor->isNew = isNew;
            m_decor->faded = spec.dragging;
            m_decor->update();
        }
        if (m_handle->faded != spec.dragging) {
            m_handle->faded = spec.dragging;
            m_handle->update();
        }
    }
    int index() const { return m_index; }
    bool highlighted() const { return m_decor->highlight; }
    create_page::MediaTileOverlay *overlay() const { return m_overlay; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_picture->setGeometry(rect());
        m_decor->setGeometry(rect());
        m_overlay->setGeometry(rect());
        m_handle->move(8, 8);
        m_delete->move(width() - m_delete->width() - 8, 8);
    }
    void paintEvent(QPaintEvent *) override {}
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    // The cover is chosen on release and only inside the tile, so sliding off before letting go
    // cancels it.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_actions->cover)
            m_actions->cover(m_position);
    }
    // A tile refuses its own drag as well as foreign data. Without acceptance here Qt would not
    // offer it the drop.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        const std::optional<int> from = editMediaDraggedIndex(event->mimeData());
        if (!from || *from == m_index) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        setHighlight(true);
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        const std::optional<int> from = editMediaDraggedIndex(event->mimeData());
        if (!from || *from == m_index)
            event->ignore();
        else
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent *) override { setHighlight(false); }
    void dropEvent(QDropEvent *event) override
    {
        // No leave event follows a drop, so the highlight is cleared here, also when the drop is
        // refused.
        setHighlight(false);
        const std::optional<int> from = editMediaDraggedIndex(event->mimeData());
        if (!from || *from == m_index) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        if (m_actions->drop)
            m_actions->drop(*from, m_index);
    }

private:
    void setHighlight(bool on)
    {
        if (m_decor->highlight == on)
            return;
        m_decor->highlight = on;
        setProperty("highlight", on);
        m_decor->update();
    }

    std::shared_ptr<EditMediaTileActions> m_actions;
    QWidget *m_picture;
    EditMediaTileDecor *m_decor;
    create_page::MediaTileOverlay *m_overlay;
    EditMediaHandle *m_handle;
    QToolButton *m_delete;
    int m_position = 0;
    int m_index = 0;
};

QRect editMediaTileRect(int index, int width)
{
    // Whole pixels only, and at least 1 in a very narrow grid. At width 360 the side is 340 / 3 =
    // 113, and index 4 lands in column 1, row 1, at (123, 123).
    const int side = std::max(1, (width - 2 * kEditMediaSpacing) / 3);
    return QRect((index % 3) * (side + kEditMediaSpacing), (index / 3) * (side + kEditMediaSpacing), side, side);
}

int editMediaGridHeight(qsizetype count, int width)
{
    // Rounds up to full rows: 4 tiles make 2 rows, at width 360 a height of 2 * 113 + 10 = 236.
    const int rows = int((count + 2) / 3);
    // Without this return, no rows would give a height of -10.
    if (rows == 0)
        return 0;
    // Has to match the side in editMediaTileRect(), or the last row would be cut off or leave a
    // gap.
    const int side = std::max(1, (width - 2 * kEditMediaSpacing) / 3);
    return rows * side + (rows - 1) * kEditMediaSpacing;
}

EditMediaGrid::EditMediaGrid(std::shared_ptr<EditMediaTileActions> actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("editMediaGrid"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Tiles still wanted are taken out of m_tiles one by one, so what is left there afterwards is no
// longer in the list. Keys have to differ within a call, as the map holds one tile per key.
void EditMediaGrid::setTiles(const QList<EditMediaTileSpec> &specs)
{
    QHash<QString, EditMediaTile *> kept;
    QList<EditMediaTile *> order;
    for (const EditMediaTileSpec &spec : specs) {
        EditMediaTile *tile = m_tiles.take(spec.key);
        if (tile)
            tile->set(spec);
        else {
            tile = new EditMediaTile(spec, m_actions, this);
            // A child added to a parent already on screen stays hidden until it is shown.
            tile->show();
        }
        kept.insert(spec.key, tile);
        order.append(tile);
    }
    for (EditMediaTile *gone : std::as_const(m_tiles)) {
        // The tile lives on until the event loop deletes it, as the callback that led here may
        // have come from it. Its name is cleared so that a lookup does not find it instead of the
        // tile now holding that number.
        gone->setObjectName(QString());
        gone->hide();
        gone->deleteLater();
    }
    m_tiles = std::move(kept);
    const bool countChanged = order.size() != m_order.size();
    m_order = std::move(order);
    // The height depends on the count and the width alone, so a mere reorder leaves the
    // surrounding layout in peace.
    if (countChanged)
        updateGeometry();
    relayout();
}

QWidget *EditMediaGrid::tileAt(int index) const
{
    return index >= 0 && index < m_order.size() ? m_order.at(index) : nullptr;
}

int EditMediaGrid::heightForWidth(int width) const
{
    return editMediaGridHeight(m_order.size(), width);
}

void EditMediaGrid::relayout()
{
    for (int i = 0; i < m_order.size(); ++i)
        m_order.at(i)->setGeometry(editMediaTileRect(i, width()));
}

} // namespace zv::edit_wizard
