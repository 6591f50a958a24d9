#pragma once

// The pieces a review card is made of and where they go: private to the card.

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/product_review/domain/entities/product_review.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/svg_icon.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRect>
#include <QRegion>
#include <QStyle>
#include <QVarLengthArray>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace zv {

constexpr int kReviewCardGap = 8;
constexpr int kReviewProductRow = 38;
constexpr int kReviewHeaderRow = 36;
constexpr int kReviewStripHeight = 78;
constexpr int kReviewChipHeight = 24;
constexpr int kReviewChipGap = 6;
constexpr int kReviewReplyButton = 34;
// The bubble: a 3-pixel bar, 10 inside it, 8 at the right; 8 above and below.
constexpr int kReviewBubbleLeft = 3 + 10;
constexpr int kReviewBubbleRight = 8;
constexpr int kReviewBubbleHeadRow = 24;

const QColor kReviewStarAmber(0xFF, 0xB3, 0x00);
const QColor kReviewRepliedText(0x2E, 0x7D, 0x32);
const QColor kReviewRepliedBack(0xE8, 0xF5, 0xE9);
const QColor kReviewLikes(0x15, 0x65, 0xC0);
const QColor kReviewPhotos(0x6A, 0x1B, 0x9A);

QFont reviewCardTitleFont();
QFont reviewCardBodyFont();
QFont reviewCardChipFont();
int reviewCardTextHeight(const QFont &font, const QString &text, int width);

struct ReviewChipSpec {
    QString icon;
    QString text;
    QColor color;
};

QList<ReviewChipSpec> reviewCardChips(const ProductReview &review);
int reviewChipWidth(const QString &text);

// Where every part of a card goes at one width; what is absent has an empty rect.
struct ReviewCardGeometry {
    QRect product, header, title, comment, images, metrics, bubble, replyText, replyButton;
    QList<QRect> chips; // inside `metrics`
    int height = 0;
};

ReviewCardGeometry reviewCardGeometry(const ProductReview &review, int width, bool canManage);

// A frame drawn from pieces of one picture of it: the corners as they are, the straight
// sides and the middle copied as often as the size needs. Filling a large antialiased shape
// hands its rows to worker threads and waits for them, which costs whole frames on a busy
// machine while a list scrolls; copying pieces of a picture stays on this thread.
class ReviewFramePicture {
public:
    using Paint = void (*)(QPainter &, const QRect &);

    // `corners`: how far the rounded or shaded parts reach in from each side.
    ReviewFramePicture(QMargins corners, Paint paint) : m_corners(corners), m_paint(paint) {}

    // `look` stands for the colours `paint` uses, so that another theme draws the picture again.
    void draw(QPainter &painter, const QRect &target, qreal dpr, size_t look)
    {
        const QMargins &c = m_corners;
        // A fractional ratio would put the pieces' edges between device pixels.
        if (!qFuzzyCompare(dpr, std::round(dpr)) || target.width() <= c.left() + c.right()
            || target.height() <= c.top() + c.bottom()) {
            m_paint(painter, target);
            return;
        }
        const QSize size(c.left() + kStretch + c.right(), c.top() + kStretch + c.bottom());
        if (m_picture.isNull() || m_look != look || !qFuzzyCompare(m_picture.devicePixelRatio(), dpr)) {
            m_picture = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            {
                QPainter p(&m_picture);
                m_paint(p, QRect(QPoint(0, 0), size));
            }
            m_look = look;
            // An opaque middle is filled, which is quicker than copying it.
            const QColor middle = m_picture.pixelColor(QPoint(int((c.left() + kStretch / 2) * dpr),
                                                              int((c.top() + kStretch / 2) * dpr)));
            m_middle = middle.alpha() == 255 ? middle : QColor();
        }
        struct Piece {
            int at, from, length;
        };
        auto pieces = [](int start, int length, int head, int tail) {
            QVarLengthArray<Piece, 8> out{{start, 0, head}};
            for (int at = head; at < length - tail; at += kStretch)
                out.append({start + at, head, std::min(kStretch, length - tail - at)});
            out.append({start + length - tail, head + kStretch, tail});
            return out;
        };
        const auto columns = pieces(target.x(), target.width(), c.left(), c.right());
        const auto rows = pieces(target.y(), target.height(), c.top(), c.bottom());
        for (const Piece &row : rows)
            for (const Piece &column : columns)
                if (!m_middle.isValid() || row.from != c.top() || column.from != c.left())
                    painter.drawImage(QRectF(column.at, row.at, column.length, row.length), m_picture,
                                      QRectF(column.from * dpr, row.from * dpr, column.length * dpr, row.length * dpr));
        if (m_middle.isValid())
            painter.fillRect(target.marginsRemoved(c), m_middle);
    }

private:
    static constexpr int kStretch = 256;
    QMargins m_corners;
    Paint m_paint;
    QImage m_picture;
    size_t m_look = 0;
    QColor m_middle;
};

// Draws `paint` into `picture` unless it already holds the widget at its size, then copies it
// onto the widget. The list repaints every card on each scroll step; shaping text and filling
// antialiased shapes again each time costs far more than copying what was drawn. Whoever
// changes what the widget shows empties the picture.
template <class Paint> void paintKept(QWidget *widget, QImage &picture, Paint paint)
{
    if (widget->size().isEmpty())
        return;
    const qreal dpr = widget->devicePixelRatioF();
    if (picture.isNull() || picture.deviceIndependentSize() != QSizeF(widget->size())
        || !qFuzzyCompare(picture.devicePixelRatio(), dpr)) {
        picture = QImage(widget->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(painter);
    }
    QPainter(widget).drawImage(0, 0, picture);
}

// A plain-text label that keeps the picture of what it drew.
class ReviewTextLabel final : public QLabel {
public:
    explicit ReviewTextLabel(QWidget *parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    ReviewTextLabel(const QString &text, QWidget *parent) : ReviewTextLabel(parent) { setText(text); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_text != text() || m_palette != palette().cacheKey() || m_font != font() || m_enabled != isEnabled()) {
            m_text = text();
            m_palette = palette().cacheKey();
            m_font = font();
            m_enabled = isEnabled();
            m_picture = QImage();
        }
        paintKept(this, m_picture, [this](QPainter &painter) {
            painter.setFont(font());
            // As a plain-text label draws itself.
            const Qt::LayoutDirection direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            int flags = QStyle::visualAlignment(direction, alignment());
            flags |= direction == Qt::LeftToRight ? Qt::TextForceLeftToRight : Qt::TextForceRightToLeft;
            if (wordWrap())
                flags |= Qt::TextWordWrap;
            style()->drawItemText(&painter, contentsRect(), flags, palette(), isEnabled(), m_text, foregroundRole());
        });
    }

private:
    QImage m_picture;
    QString m_text;
    qint64 m_palette = 0;
    QFont m_font;
    bool m_enabled = true;
};

ReviewTextLabel *reviewCardLabel(const QString &text, const QFont &font, QWidget *parent, const char *objectName,
                                 const QColor &color = QColor(), bool wrap = false);

// Five stars, the first `rating` filled in amber, the others in the outline-variant colour.
class ReviewStars final : public QWidget {
public:
    ReviewStars(int size, QWidget *parent) : QWidget(parent), m_size(size)
    {
        setObjectName(QStringLiteral("reviewStars"));
        setFixedSize(5 * size + 4 * 2, size);
        setRating(0);
    }
    void setRating(int rating)
    {
        m_rating = std::clamp(rating, 0, 5);
        setProperty("filled", m_rating);
        m_picture = QImage();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintKept(this, m_picture, [this](QPainter &painter) {
            const QColor empty = AppTheme::current().scheme().outlineVariant;
            for (int i = 0; i < 5; ++i) {
                const QPixmap star = SvgIcon::pixmap(QStringLiteral("star"), i < m_rating ? kReviewStarAmber : empty,
                                                     m_size, devicePixelRatioF());
                painter.drawPixmap(i * (m_size + 2), 0, star);
            }
        });
    }

private:
    int m_rating = 0;
    int m_size;
    QImage m_picture;
};

// A round picture, or the first letter of the name on a tinted disc.
class ReviewAvatar final : public QWidget {
public:
    ReviewAvatar(int radius, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        setObjectName(QStringLiteral("reviewAvatar"));
        setFixedSize(2 * radius, 2 * radius);
    }
    void setPerson(const QString &initial, const std::optional<QString> &url)
    {
        m_initial = initial;
        setProperty("initial", initial);
        m_picture = QImage();
        const QString address = url.value_or(QString()).trimmed();
        // The same picture stays as it is; another one is asked of the shared cache first.
        if (address != m_url) {
            delete m_image;
            m_image = nullptr;
            m_url = address;
            if (!address.isEmpty()) {
                m_image = new AppNetworkImage(address, 2.0 * m_radius, 2.0 * m_radius, ImageFit::cover, nullptr, nullptr,
                                              this);
                m_image->setObjectName(QStringLiteral("reviewAvatarImage"));
                m_image->setProperty("url", address);
                m_image->setGeometry(rect());
                m_image->setMask(QRegion(rect(), QRegion::Ellipse));
                m_image->show();
            }
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintKept(this, m_picture, [this](QPainter &painter) {
            const ColorScheme &scheme = AppTheme::current().scheme();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(scheme.primaryContainer);
            painter.drawEllipse(rect());
            QFont font = AppTheme::current().font(TextRole::titleSmall);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(scheme.onPrimaryContainer);
            painter.drawText(rect(), Qt::AlignCenter, m_initial);
        });
    }

private:
    int m_radius;
    QString m_initial;
    QString m_url;
    AppNetworkImage *m_image = nullptr;
    QImage m_picture;
};

// The parcel on a tinted rounded box, for a product without a thumbnail.
class ReviewProductPlaceholder final : public QWidget {
public:
    explicit ReviewProductPlaceholder(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("reviewProductPlaceholder"));
        setFixedSize(kReviewProductRow, kReviewProductRow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintKept(this, m_picture, [this](QPainter &painter) {
            const QColor primary = AppTheme::current().scheme().primary;
            QColor tint = primary;
            tint.setAlphaF(0.1);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
            const QPixmap parcel = SvgIcon::pixmap(QStringLiteral("review_parcel"), primary, 20, devicePixelRatioF());
            painter.drawPixmap((width() - 20) / 2, (height() - 20) / 2, parcel);
        });
    }

private:
    QImage m_picture;
};

// A rounded thumbnail that opens its photo on a click.
class ReviewPhoto final : public QWidget {
public:
    ReviewPhoto(const QString &url, std::function<void(const QString &)> open, QWidget *parent)
        : QWidget(parent), m_url(url), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("reviewPhoto"));
        setProperty("url", url);
        setFixedSize(kReviewStripHeight, kReviewStripHeight);
        setCursor(Qt::PointingHandCursor);
        auto *image = new AppNetworkImage(url, kReviewStripHeight, kReviewStripHeight, ImageFit::cover, nullptr, nullptr,
                                          this);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setGeometry(rect());
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), 10, 10);
        image->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
    const QString &url() const { return m_url; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_open)
            m_open(m_url);
    }

private:
    QString m_url;
    std::function<void(const QString &)> m_open;
};

// A small tinted chip: icon and text in one colour.
class ReviewChip final : public QWidget {
public:
    explicit ReviewChip(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("reviewMetricChip")); }
    void setSpec(const ReviewChipSpec &spec)
    {
        m_spec = spec;
        m_picture = QImage();
        setProperty("text", spec.text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        paintKept(this, m_picture, [this](QPainter &painter) { paintChip(painter); });
    }

private:
    void paintChip(QPainter &painter)
    {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor back = m_spec.color;
        back.setAlphaF(0.1);
        painter.setBrush(back);
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.drawPixmap(8, (height() - 14) / 2, SvgIcon::pixmap(m_spec.icon, m_spec.color, 14, devicePixelRatioF()));
        painter.setFont(reviewCardChipFont());
        painter.setPen(m_spec.color);
        painter.drawText(QRect(8 + 14 + 4, 0, width() - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, m_spec.text);
    }

    ReviewChipSpec m_spec;
    QImage m_picture;
};

// The store's reply: a tinted box with the primary colour's bar at its left.
class ReviewReplyBubble final : public QWidget {
public:
    explicit ReviewReplyBubble(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("reviewCardReply")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        static ReviewFramePicture picture(QMargins(9, 9, 9, 9), [](QPainter &painter, const QRect &box) {
            const ColorScheme &scheme = AppTheme::current().scheme();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            QColor tint = scheme.primary;
            tint.setAlphaF(0.06);
            painter.setBrush(tint);
            painter.drawRoundedRect(QRectF(box), 8, 8);
            painter.setBrush(scheme.primary);
            painter.drawRect(QRect(box.x(), box.y(), 3, box.height()));
        });
        QPainter painter(this);
        picture.draw(painter, rect(), devicePixelRatioF(), AppTheme::current().scheme().primary.rgba());
    }
};

} // namespace zv
