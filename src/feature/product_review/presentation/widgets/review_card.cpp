#include "feature/product_review/presentation/widgets/review_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "shared/bloc/permission_cubit.h"
#include "shared/widgets/permission_guard.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"
#include "shared/widgets/widget_rebuild.h"

#include <QFontMetrics>
#include <QHashFunctions>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMargins>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVarLengthArray>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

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

QFont reviewCardTitleFont()
{
    QFont font = AppTheme::current().font(TextRole::titleSmall);
    font.setBold(true);
    return font;
}

QFont reviewCardBodyFont()
{
    return AppTheme::current().font(TextRole::bodyMedium);
}

QFont reviewCardChipFont()
{
    return AppTheme::current().font(TextRole::labelSmall);
}

int reviewCardTextHeight(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).height();
}

struct ReviewChipSpec {
    QString icon;
    QString text;
    QColor color;
};

QList<ReviewChipSpec> reviewCardChips(const ProductReview &review)
{
    QList<ReviewChipSpec> chips;
    if (review.likeCount > 0)
        chips.append({QStringLiteral("review_thumb_up"), QString::number(review.likeCount) + QStringLiteral(" likes"),
                      kReviewLikes});
    if (!review.images.isEmpty())
        chips.append({QStringLiteral("picture"), QString::number(review.images.size()) + QStringLiteral(" photos"),
                      kReviewPhotos});
    if (review.reportCount > 0)
        chips.append({QStringLiteral("review_flag"), QString::number(review.reportCount) + QStringLiteral(" reports"),
                      AppTheme::current().scheme().error});
    return chips;
}

int reviewChipWidth(const QString &text)
{
    return 8 + 14 + 4 + QFontMetrics(reviewCardChipFont()).horizontalAdvance(text) + 10;
}

// Where every part of a card goes at one width; what is absent has an empty rect.
struct ReviewCardGeometry {
    QRect product, header, title, comment, images, metrics, bubble, replyText, replyButton;
    QList<QRect> chips; // inside `metrics`
    int height = 0;
};

ReviewCardGeometry reviewCardGeometry(const ProductReview &review, int width, bool canManage)
{
    ReviewCardGeometry g;
    const int x = ReviewCard::padding;
    const int inner = std::max(40, width - 2 * ReviewCard::padding);
    int y = ReviewCard::verticalMargin + ReviewCard::padding;
    bool first = true;
    auto take = [&](int height) {
        if (!first)
            y += kReviewCardGap;
        first = false;
        const QRect rect(x, y, inner, height);
        y += height;
        return rect;
    };
    if (review.product)
        g.product = take(kReviewProductRow);
    g.header = take(kReviewHeaderRow);
    const QString title = review.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        g.title = take(reviewCardTextHeight(reviewCardTitleFont(), title, inner));
    const QString comment = review.comment.value_or(QString()).trimmed();
    if (!comment.isEmpty())
        g.comment = take(reviewCardTextHeight(reviewCardBodyFont(), comment, inner));
    if (!review.images.isEmpty())
        g.images = take(kReviewStripHeight);
    const QList<ReviewChipSpec> chips = reviewCardChips(review);
    if (!chips.isEmpty()) {
        int cx = 0, cy = 0;
        for (const ReviewChipSpec &chip : chips) {
            const int w = std::min(inner, reviewChipWidth(chip.text));
            if (cx > 0 && cx + w > inner) {
                cx = 0;
                cy += kReviewChipHeight + kReviewChipGap;
            }
            g.chips.append(QRect(cx, cy, w, kReviewChipHeight));
            cx += w + kReviewChipGap;
        }
        g.metrics = take(cy + kReviewChipHeight);
    }
    if (review.hasReply()) {
        const int textWidth = inner - kReviewBubbleLeft - kReviewBubbleRight;
        const int textHeight = reviewCardTextHeight(reviewCardBodyFont(), review.reply.value_or(QString()), textWidth);
        g.bubble = take(8 + kReviewBubbleHeadRow + 4 + textHeight + 8);
        g.replyText = QRect(kReviewBubbleLeft, 8 + kReviewBubbleHeadRow + 4, textWidth, textHeight);
    } else if (canManage) {
        g.replyButton = take(kReviewReplyButton);
    }
    g.height = y + ReviewCard::padding + ReviewCard::verticalMargin;
    return g;
}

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
                                 const QColor &color = QColor(), bool wrap = false)
{
    auto *label = new ReviewTextLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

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

} // namespace

QString reviewTimeAgo(const std::optional<QDateTime> &time, const QDateTime &now)
{
    if (!time || !time->isValid())
        return QString();
    const qint64 seconds = time->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    const qint64 days = hours / 24;
    if (days < 30)
        return QString::number(days) + QStringLiteral("d ago");
    if (days < 365)
        return QString::number(days / 30) + QStringLiteral("mo ago");
    return QString::number(days / 365) + QStringLiteral("y ago");
}

bool ReviewCard::canManage(const PermissionCubit *permissions)
{
    return permissions && permissions->hasPermission(QStringLiteral("review"), QStringLiteral("manage"));
}

int ReviewCard::heightFor(const ProductReview &review, int width, bool canManage)
{
    return reviewCardGeometry(review, width, canManage).height;
}

// What a card has made so far; a part the shown review lacks stays hidden until one needs it.
struct ReviewCard::Parts {
    QPointer<PermissionCubit> permissions;
    ReviewCard::Actions actions;

    QWidget *product = nullptr;
    QHBoxLayout *productLine = nullptr;
    AppNetworkImage *productThumb = nullptr;
    QString productThumbUrl;
    ReviewProductPlaceholder *productPlaceholder = nullptr;
    QLabel *productName = nullptr;

    QWidget *header = nullptr;
    QHBoxLayout *headerLine = nullptr;
    ReviewAvatar *avatar = nullptr;
    QLabel *user = nullptr;
    ReviewStars *stars = nullptr;
    QLabel *time = nullptr;
    QLabel *badge = nullptr;

    QLabel *title = nullptr;
    QLabel *comment = nullptr;

    QScrollArea *images = nullptr;
    QWidget *photos = nullptr;
    QHBoxLayout *photoLine = nullptr;
    QList<ReviewPhoto *> photoList;

    QWidget *metrics = nullptr;
    QList<ReviewChip *> chips;

    ReviewReplyBubble *bubble = nullptr;
    QLabel *replyHead = nullptr;
    PermissionGuard *menuGuard = nullptr;
    QLabel *replyText = nullptr;

    PermissionGuard *replyButton = nullptr;

    void makeHeader(ReviewCard *card);
    void showProduct(ReviewCard *card, const ReviewProduct &product);
    void showPhotos(ReviewCard *card, const QStringList &urls);
    void makeBubble(ReviewCard *card);
    void makeReplyButton(ReviewCard *card);
};

// Reviewer: avatar, name, stars and age; "Replied" at the right once answered.
void ReviewCard::Parts::makeHeader(ReviewCard *card)
{
    const AppTheme &theme = AppTheme::current();
    header = new QWidget(card);
    header->setObjectName(QStringLiteral("reviewerHeader"));
    headerLine = new QHBoxLayout(header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(10);
    avatar = new ReviewAvatar(16, header);
    headerLine->addWidget(avatar);
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    user = reviewCardLabel(QString(), theme.font(TextRole::titleSmall), header, "reviewCardUser");
    names->addWidget(user);
    auto *starsLine = new QHBoxLayout;
    starsLine->setSpacing(6);
    stars = new ReviewStars(13, header);
    starsLine->addWidget(stars);
    time = reviewCardLabel(QString(), theme.font(TextRole::bodySmall), header, "reviewCardTime",
                           theme.scheme().onSurfaceVariant);
    starsLine->addWidget(time);
    starsLine->addStretch(1);
    names->addLayout(starsLine);
    headerLine->addLayout(names, 1);
}

void ReviewCard::Parts::showProduct(ReviewCard *card, const ReviewProduct &shown)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    if (!product) {
        product = new QWidget(card);
        product->setObjectName(QStringLiteral("reviewProductRow"));
        productLine = new QHBoxLayout(product);
        productLine->setContentsMargins(0, 0, 0, 0);
        productLine->setSpacing(10);
        productName = reviewCardLabel(QString(), AppTheme::current().font(TextRole::labelLarge), product,
                                      "reviewProductName");
        productName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        productLine->addWidget(productName, 1);
        auto *chevron = plainLabel(product);
        chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 18));
        productLine->addWidget(chevron);
    }
    const QString thumb = shown.thumbnailUrl.value_or(QString()).trimmed();
    if (thumb != productThumbUrl || (thumb.isEmpty() && !productPlaceholder)) {
        delete productThumb;
        productThumb = nullptr;
        productThumbUrl = thumb;
        if (!thumb.isEmpty()) {
            productThumb =
                new AppNetworkImage(thumb, kReviewProductRow, kReviewProductRow, ImageFit::cover, nullptr, nullptr, product);
            productThumb->setObjectName(QStringLiteral("reviewProductThumb"));
            productThumb->setProperty("url", thumb);
            productThumb->setFixedSize(kReviewProductRow, kReviewProductRow);
            productLine->insertWidget(0, productThumb);
            productThumb->show();
        } else if (!productPlaceholder) {
            productPlaceholder = new ReviewProductPlaceholder(product);
            productLine->insertWidget(0, productPlaceholder);
        }
    }
    if (productPlaceholder)
        productPlaceholder->setVisible(thumb.isEmpty());
    const QString name = shown.name.isEmpty() ? QStringLiteral("Product") : shown.name;
    productName->setProperty("fullText", name);
    productName->setText(name);
    product->show();
}

// The photos of the shown review, left to right from the first; a photo already in its place
// stays, a new one is asked of the shared cache before the network.
void ReviewCard::Parts::showPhotos(ReviewCard *card, const QStringList &urls)
{
    if (!images) {
        images = new QScrollArea(card);
        images->setObjectName(QStringLiteral("reviewPhotoStrip"));
        images->setFrameShape(QFrame::NoFrame);
        images->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        images->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        images->setWidgetResizable(false);
        images->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        images->viewport()->setAutoFillBackground(false);
        photos = new QWidget;
        photos->setAutoFillBackground(false);
        photoLine = new QHBoxLayout(photos);
        photoLine->setContentsMargins(0, 0, 0, 0);
        photoLine->setSpacing(8);
        images->setWidget(photos);
    }
    bool changed = photoList.size() != urls.size();
    for (qsizetype i = 0; i < urls.size(); ++i) {
        if (i < photoList.size() && photoList.at(i)->url() == urls.at(i))
            continue;
        changed = true;
        auto *photo = new ReviewPhoto(urls.at(i), actions.openImage, photos);
        photo->show();
        if (i < photoList.size()) {
            delete photoLine->replaceWidget(photoList.at(i), photo);
            retireWidget(photoList.at(i));
            photoList[i] = photo;
        } else {
            photoLine->addWidget(photo);
            photoList.append(photo);
        }
    }
    while (photoList.size() > urls.size())
        retireWidget(photoList.takeLast());
    if (changed)
        photos->adjustSize();
    images->horizontalScrollBar()->setValue(0);
    images->show();
}

void ReviewCard::Parts::makeBubble(ReviewCard *card)
{
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    bubble = new ReviewReplyBubble(card);
    auto *shop = plainLabel(bubble);
    shop->setObjectName(QStringLiteral("reviewReplyShopIcon"));
    shop->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), scheme.primary, 16));
    shop->setGeometry(kReviewBubbleLeft, 8 + 4, 16, 16);
    replyHead = reviewCardLabel(QString(), theme.font(TextRole::labelLarge), bubble, "reviewReplyHead");
    replyHead->setProperty("left", kReviewBubbleLeft + 22);
    auto *menuButton = new QToolButton(bubble);
    menuButton->setObjectName(QStringLiteral("reviewCardReplyMenu"));
    menuButton->setIcon(SvgIcon::icon(QStringLiteral("more_vert"), scheme.onSurfaceVariant, 18));
    menuButton->setToolTip(QStringLiteral("Reply actions"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    menuButton->setFixedSize(kReviewBubbleHeadRow, kReviewBubbleHeadRow);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("reviewCardReplyActions"));
    QAction *edit = menu->addAction(SvgIcon::icon(QStringLiteral("edit"), scheme.onSurface, 18), QStringLiteral("Edit reply"));
    edit->setObjectName(QStringLiteral("reviewCardEditReply"));
    edit->setData(QStringLiteral("edit"));
    QAction *remove = menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18), QStringLiteral("Delete reply"));
    remove->setObjectName(QStringLiteral("reviewCardDeleteReply"));
    remove->setData(QStringLiteral("delete"));
    // The review is read when chosen: a card may show another one by then.
    QObject::connect(edit, &QAction::triggered, card, [this, card] {
        const auto &editReply = actions.editReply ? actions.editReply : actions.reply;
        if (editReply)
            editReply(card->review());
    });
    QObject::connect(remove, &QAction::triggered, card, [this, card] {
        if (actions.deleteReply)
            actions.deleteReply(card->review());
    });
    menuButton->setMenu(menu);
    menuGuard = new PermissionGuard(menuButton, PermissionGuardMode::hide, QStringLiteral("review"),
                                    QStringLiteral("manage"), permissions, bubble);
    menuGuard->setObjectName(QStringLiteral("reviewCardReplyMenuGuard"));
    replyText = reviewCardLabel(QString(), reviewCardBodyFont(), bubble, "reviewCardReplyText", QColor(), true);
}

void ReviewCard::Parts::makeReplyButton(ReviewCard *card)
{
    auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("review_reply"), AppTheme::current().scheme().primary, 18),
                                   QStringLiteral("Reply to customer"));
    button->setObjectName(QStringLiteral("reviewCardReplyButton"));
    // The card's row is kReviewReplyButton high; the theme's padding would cut the label through.
    button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 16px; }"));
    QObject::connect(button, &QPushButton::clicked, card, [this, card] {
        if (actions.reply)
            actions.reply(card->review());
    });
    replyButton = new PermissionGuard(button, PermissionGuardMode::hide, QStringLiteral("review"), QStringLiteral("manage"),
                                      permissions, card);
    replyButton->setObjectName(QStringLiteral("reviewCardReplyButtonGuard"));
}

ReviewCard::ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent)
    : QFrame(parent), m_d(std::make_unique<Parts>())
{
    setObjectName(QStringLiteral("reviewCard"));
    m_d->permissions = permissions;
    m_d->actions = std::move(actions);
    m_d->makeHeader(this);
    setMinimumWidth(200);
    setReview(review);
}

ReviewCard::~ReviewCard() = default;

void ReviewCard::setReview(const ProductReview &review)
{
    const AppTheme &theme = AppTheme::current();
    m_review = review;
    m_canManage = canManage(m_d->permissions);
    setProperty("reviewId", review.id);
    const QDateTime now = m_d->actions.now ? m_d->actions.now() : QDateTime::currentDateTime();
    Parts &d = *m_d;

    if (review.product)
        d.showProduct(this, *review.product);
    else if (d.product)
        d.product->hide();

    const QString shownName = review.user ? review.user->displayName() : QStringLiteral("Anonymous");
    d.avatar->setPerson(shownName.left(1).toUpper(), review.user ? review.user->avatar : std::nullopt);
    d.user->setText(shownName);
    d.stars->setRating(review.rating);
    d.time->setText(reviewTimeAgo(review.createdAt, now));
    if (review.hasReply() && !d.badge) {
        // Lower than twice its radius, the box keeps square corners: a plain fill, cheap to repeat;
        // the style sheet draws it, the label keeps the picture of its text.
        d.badge = new ReviewTextLabel(d.header);
        d.badge->setObjectName(QStringLiteral("reviewRepliedBadge"));
        d.badge->setText(QStringLiteral("✓ Replied"));
        d.badge->setFont(theme.font(TextRole::labelSmall));
        d.badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; }")
                                   .arg(kReviewRepliedText.name(), kReviewRepliedBack.name()));
        d.headerLine->addWidget(d.badge, 0, Qt::AlignTop);
    }
    if (d.badge)
        d.badge->setVisible(review.hasReply());

    auto showText = [this](QLabel *&label, const QString &text, const QFont &font, const char *name) {
        if (!text.isEmpty() && !label)
            label = reviewCardLabel(QString(), font, this, name, QColor(), true);
        if (label) {
            label->setText(text);
            label->setVisible(!text.isEmpty());
        }
    };
    showText(d.title, review.title.value_or(QString()).trimmed(), reviewCardTitleFont(), "reviewCardTitle");
    showText(d.comment, review.comment.value_or(QString()).trimmed(), reviewCardBodyFont(), "reviewCardComment");

    if (!review.images.isEmpty())
        d.showPhotos(this, review.images);
    else if (d.images)
        d.images->hide();

    const QList<ReviewChipSpec> chips = reviewCardChips(review);
    if (!chips.isEmpty() && !d.metrics) {
        d.metrics = new QWidget(this);
        d.metrics->setObjectName(QStringLiteral("reviewMetricsRow"));
    }
    while (d.chips.size() < chips.size())
        d.chips.append(new ReviewChip(d.metrics));
    for (qsizetype i = 0; i < d.chips.size(); ++i) {
        if (i < chips.size())
            d.chips[i]->setSpec(chips.at(i));
        d.chips[i]->setVisible(i < chips.size());
    }
    if (d.metrics)
        d.metrics->setVisible(!chips.isEmpty());

    if (review.hasReply()) {
        if (!d.bubble)
            d.makeBubble(this);
        QString head = QStringLiteral("Your reply");
        const QString age = reviewTimeAgo(review.repliedAt, now);
        if (!age.isEmpty())
            head += QStringLiteral(" · ") + age;
        d.replyHead->setText(head);
        d.replyText->setText(review.reply.value_or(QString()));
        d.bubble->show();
    } else if (d.bubble) {
        d.bubble->hide();
    }
    if (!review.hasReply() && !d.replyButton)
        d.makeReplyButton(this);
    // The guard keeps itself hidden without the permission.
    if (d.replyButton)
        d.replyButton->setVisible(!review.hasReply());
    place();
    // Rows whose parts came or went are laid out now, not at the next turn of the event loop,
    // so the frame that shows the new review already has them in place.
    for (QLayout *line : {static_cast<QLayout *>(d.headerLine), static_cast<QLayout *>(d.productLine),
                          static_cast<QLayout *>(d.photoLine)})
        if (line)
            line->activate();
    update();
}

void ReviewCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void ReviewCard::place()
{
    const ReviewCardGeometry g = reviewCardGeometry(m_review, width(), m_canManage);
    const Parts &d = *m_d;
    auto put = [](QWidget *w, const QRect &r) {
        if (w && !r.isNull())
            w->setGeometry(r);
    };
    put(d.product, g.product);
    if (d.product && m_review.product) {
        const int room = g.product.width() - kReviewProductRow - 18 - 20;
        d.productName->setText(
            d.productName->fontMetrics().elidedText(d.productName->property("fullText").toString(), Qt::ElideRight, room));
    }
    put(d.header, g.header);
    put(d.title, g.title);
    put(d.comment, g.comment);
    put(d.images, g.images);
    put(d.metrics, g.metrics);
    for (qsizetype i = 0; i < d.chips.size() && i < g.chips.size(); ++i)
        d.chips[i]->setGeometry(g.chips[i]);
    if (d.bubble && m_review.hasReply()) {
        d.bubble->setGeometry(g.bubble);
        const int w = g.bubble.width();
        d.replyHead->setGeometry(kReviewBubbleLeft + 22, 8,
                                 w - kReviewBubbleLeft - 22 - kReviewBubbleHeadRow - kReviewBubbleRight, kReviewBubbleHeadRow);
        d.menuGuard->setGeometry(w - kReviewBubbleRight - kReviewBubbleHeadRow + 4, 8, kReviewBubbleHeadRow,
                                 kReviewBubbleHeadRow);
        d.replyText->setGeometry(g.replyText);
    }
    if (d.replyButton && !g.replyButton.isEmpty()) {
        const int w = std::min(g.replyButton.width(), d.replyButton->sizeHint().width() + 8);
        d.replyButton->setGeometry(g.replyButton.right() - w + 1, g.replyButton.top(), w, g.replyButton.height());
    }
}


void ReviewCard::paintEvent(QPaintEvent *)
{
    static ReviewFramePicture picture(QMargins(16, verticalMargin + 16, 16, verticalMargin + 18),
                                      [](QPainter &painter, const QRect &box) {
                                          const ColorScheme &scheme = AppTheme::current().scheme();
                                          painter.setRenderHint(QPainter::Antialiasing);
                                          const QRectF card = QRectF(box).adjusted(0.5, verticalMargin + 0.5, -0.5,
                                                                                   -verticalMargin - 0.5);
                                          // A light shadow: two soft steps under the card.
                                          painter.setPen(Qt::NoPen);
                                          for (int step = 2; step >= 1; --step) {
                                              painter.setBrush(QColor(0, 0, 0, 10 * (3 - step)));
                                              painter.drawRoundedRect(card.translated(0, step), 14, 14);
                                          }
                                          painter.setBrush(scheme.surface);
                                          QColor border = scheme.outlineVariant;
                                          border.setAlphaF(0.6);
                                          painter.setPen(QPen(border, 1));
                                          painter.drawRoundedRect(card, 14, 14);
                                      });
    const ColorScheme &scheme = AppTheme::current().scheme();
    QPainter painter(this);
    picture.draw(painter, rect(), devicePixelRatioF(), qHashMulti(0, scheme.surface.rgba(), scheme.outlineVariant.rgba()));
}

} // namespace zv
