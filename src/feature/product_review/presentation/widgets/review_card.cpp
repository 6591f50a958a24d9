#include "feature/product_review/presentation/widgets/review_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/permission/presentation/bloc/permission_cubit.h"
#include "feature/permission/presentation/widgets/permission_guard.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/svg_icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>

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

QLabel *reviewCardLabel(const QString &text, const QFont &font, QWidget *parent, const char *objectName,
                        const QColor &color = QColor(), bool wrap = false)
{
    auto *label = new QLabel(text, parent);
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
    ReviewStars(int rating, int size, QWidget *parent) : QWidget(parent), m_rating(std::clamp(rating, 0, 5)), m_size(size)
    {
        setObjectName(QStringLiteral("reviewStars"));
        setProperty("filled", m_rating);
        setFixedSize(5 * size + 4 * 2, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor empty = AppTheme::current().scheme().outlineVariant;
        for (int i = 0; i < 5; ++i) {
            const QPixmap star = SvgIcon::pixmap(QStringLiteral("star"), i < m_rating ? kReviewStarAmber : empty, m_size,
                                                 devicePixelRatioF());
            painter.drawPixmap(i * (m_size + 2), 0, star);
        }
    }

private:
    int m_rating;
    int m_size;
};

// A round picture, or the first letter of the name on a tinted disc.
class ReviewAvatar final : public QWidget {
public:
    ReviewAvatar(const QString &initial, const std::optional<QString> &url, int radius, QWidget *parent)
        : QWidget(parent), m_initial(initial)
    {
        setObjectName(QStringLiteral("reviewAvatar"));
        setProperty("initial", initial);
        setFixedSize(2 * radius, 2 * radius);
        if (url && !url->trimmed().isEmpty()) {
            auto *image = new AppNetworkImage(url->trimmed(), 2.0 * radius, 2.0 * radius, ImageFit::cover, nullptr,
                                              nullptr, this);
            image->setObjectName(QStringLiteral("reviewAvatarImage"));
            image->setGeometry(rect());
            image->setMask(QRegion(rect(), QRegion::Ellipse));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primaryContainer);
        painter.drawEllipse(rect());
        QFont font = AppTheme::current().font(TextRole::titleSmall);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(scheme.onPrimaryContainer);
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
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
    ReviewChip(const ReviewChipSpec &spec, QWidget *parent) : QWidget(parent), m_spec(spec)
    {
        setObjectName(QStringLiteral("reviewMetricChip"));
        setProperty("text", spec.text);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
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

private:
    ReviewChipSpec m_spec;
};

// The store's reply: a tinted box with the primary colour's bar at its left.
class ReviewReplyBubble final : public QWidget {
public:
    explicit ReviewReplyBubble(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("reviewCardReply")); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = AppTheme::current().scheme();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor tint = scheme.primary;
        tint.setAlphaF(0.06);
        painter.setBrush(tint);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setBrush(scheme.primary);
        painter.drawRect(QRect(0, 0, 3, height()));
    }
};

QWidget *reviewProductRow(const ReviewProduct &product, QWidget *parent)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("reviewProductRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    const QString thumb = product.thumbnailUrl.value_or(QString()).trimmed();
    if (!thumb.isEmpty()) {
        auto *image = new AppNetworkImage(thumb, kReviewProductRow, kReviewProductRow, ImageFit::cover, nullptr, nullptr, row);
        image->setObjectName(QStringLiteral("reviewProductThumb"));
        image->setFixedSize(kReviewProductRow, kReviewProductRow);
        line->addWidget(image);
    } else {
        auto *box = new QLabel(row);
        box->setObjectName(QStringLiteral("reviewProductPlaceholder"));
        box->setFixedSize(kReviewProductRow, kReviewProductRow);
        box->setAlignment(Qt::AlignCenter);
        box->setPixmap(SvgIcon::pixmap(QStringLiteral("review_parcel"), scheme.primary, 20));
        QColor tint = scheme.primary;
        tint.setAlphaF(0.1);
        box->setStyleSheet(QStringLiteral("background: rgba(%1,%2,%3,%4); border-radius: 8px;")
                               .arg(tint.red())
                               .arg(tint.green())
                               .arg(tint.blue())
                               .arg(tint.alphaF()));
        line->addWidget(box);
    }
    const QString name = product.name.isEmpty() ? QStringLiteral("Product") : product.name;
    auto *label = reviewCardLabel(name, AppTheme::current().font(TextRole::labelLarge), row, "reviewProductName");
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty("fullText", name);
    line->addWidget(label, 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("home_chevron_right"), scheme.onSurfaceVariant, 18));
    line->addWidget(chevron);
    return row;
}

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

ReviewCard::ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent)
    : QFrame(parent), m_review(review), m_canManage(canManage(permissions))
{
    setObjectName(QStringLiteral("reviewCard"));
    setProperty("reviewId", review.id);
    const AppTheme &theme = AppTheme::current();
    const ColorScheme &scheme = theme.scheme();
    const QDateTime now = actions.now ? actions.now() : QDateTime::currentDateTime();
    const auto reply = actions.reply;
    const auto editReply = actions.editReply ? actions.editReply : actions.reply;
    const auto deleteReply = actions.deleteReply;

    if (review.product)
        m_product = reviewProductRow(*review.product, this);

    // Reviewer: avatar, name, stars and age; "Replied" at the right once answered.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("reviewerHeader"));
    auto *headerLine = new QHBoxLayout(m_header);
    headerLine->setContentsMargins(0, 0, 0, 0);
    headerLine->setSpacing(10);
    const QString shownName = review.user ? review.user->displayName() : QStringLiteral("Anonymous");
    const std::optional<QString> avatar = review.user ? review.user->avatar : std::nullopt;
    headerLine->addWidget(new ReviewAvatar(shownName.left(1).toUpper(), avatar, 16, m_header));
    auto *names = new QVBoxLayout;
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(2);
    names->addWidget(reviewCardLabel(shownName, theme.font(TextRole::titleSmall), m_header, "reviewCardUser"));
    auto *starsLine = new QHBoxLayout;
    starsLine->setSpacing(6);
    starsLine->addWidget(new ReviewStars(review.rating, 13, m_header));
    starsLine->addWidget(reviewCardLabel(reviewTimeAgo(review.createdAt, now), theme.font(TextRole::bodySmall), m_header,
                                         "reviewCardTime", scheme.onSurfaceVariant));
    starsLine->addStretch(1);
    names->addLayout(starsLine);
    headerLine->addLayout(names, 1);
    if (review.hasReply()) {
        auto *badge = new QLabel(m_header);
        badge->setObjectName(QStringLiteral("reviewRepliedBadge"));
        badge->setText(QStringLiteral("✓ Replied"));
        badge->setFont(theme.font(TextRole::labelSmall));
        badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 10px; padding: 2px 8px; }")
                                 .arg(kReviewRepliedText.name(), kReviewRepliedBack.name()));
        headerLine->addWidget(badge, 0, Qt::AlignTop);
    }

    const QString title = review.title.value_or(QString()).trimmed();
    if (!title.isEmpty())
        m_title = reviewCardLabel(title, reviewCardTitleFont(), this, "reviewCardTitle", QColor(), true);
    const QString comment = review.comment.value_or(QString()).trimmed();
    if (!comment.isEmpty())
        m_comment = reviewCardLabel(comment, reviewCardBodyFont(), this, "reviewCardComment", QColor(), true);

    if (!review.images.isEmpty()) {
        auto *strip = new QScrollArea(this);
        strip->setObjectName(QStringLiteral("reviewPhotoStrip"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setWidgetResizable(false);
        strip->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        strip->viewport()->setAutoFillBackground(false);
        auto *photos = new QWidget;
        photos->setAutoFillBackground(false);
        auto *photoLine = new QHBoxLayout(photos);
        photoLine->setContentsMargins(0, 0, 0, 0);
        photoLine->setSpacing(8);
        for (const QString &url : review.images)
            photoLine->addWidget(new ReviewPhoto(url, actions.openImage, photos));
        photos->adjustSize();
        strip->setWidget(photos);
        m_images = strip;
    }

    const QList<ReviewChipSpec> chips = reviewCardChips(review);
    if (!chips.isEmpty()) {
        m_metrics = new QWidget(this);
        m_metrics->setObjectName(QStringLiteral("reviewMetricsRow"));
        for (const ReviewChipSpec &chip : chips)
            m_chips.append(new ReviewChip(chip, m_metrics));
    }

    if (review.hasReply()) {
        m_bubble = new ReviewReplyBubble(this);
        auto *shop = new QLabel(m_bubble);
        shop->setObjectName(QStringLiteral("reviewReplyShopIcon"));
        shop->setPixmap(SvgIcon::pixmap(QStringLiteral("home_storefront"), scheme.primary, 16));
        shop->setGeometry(kReviewBubbleLeft, 8 + 4, 16, 16);
        QString head = QStringLiteral("Your reply");
        const QString age = reviewTimeAgo(review.repliedAt, now);
        if (!age.isEmpty())
            head += QStringLiteral(" · ") + age;
        auto *headLabel = reviewCardLabel(head, theme.font(TextRole::labelLarge), m_bubble, "reviewReplyHead");
        headLabel->setProperty("left", kReviewBubbleLeft + 22);
        auto *menuButton = new QToolButton(m_bubble);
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
        QAction *remove =
            menu->addAction(SvgIcon::icon(QStringLiteral("delete"), scheme.error, 18), QStringLiteral("Delete reply"));
        remove->setObjectName(QStringLiteral("reviewCardDeleteReply"));
        remove->setData(QStringLiteral("delete"));
        connect(edit, &QAction::triggered, this, [this, editReply] {
            if (editReply)
                editReply(m_review);
        });
        connect(remove, &QAction::triggered, this, [this, deleteReply] {
            if (deleteReply)
                deleteReply(m_review);
        });
        menuButton->setMenu(menu);
        auto *guard = new PermissionGuard(menuButton, PermissionGuardMode::hide, QStringLiteral("review"),
                                          QStringLiteral("manage"), permissions, m_bubble);
        guard->setObjectName(QStringLiteral("reviewCardReplyMenuGuard"));
        reviewCardLabel(review.reply.value_or(QString()), reviewCardBodyFont(), m_bubble, "reviewCardReplyText", QColor(),
                        true);
    } else {
        auto *button = new QPushButton(SvgIcon::icon(QStringLiteral("review_reply"), scheme.primary, 18),
                                       QStringLiteral("Reply to customer"));
        button->setObjectName(QStringLiteral("reviewCardReplyButton"));
        connect(button, &QPushButton::clicked, this, [this, reply] {
            if (reply)
                reply(m_review);
        });
        auto *guard = new PermissionGuard(button, PermissionGuardMode::hide, QStringLiteral("review"),
                                          QStringLiteral("manage"), permissions, this);
        guard->setObjectName(QStringLiteral("reviewCardReplyButtonGuard"));
        m_replyButton = guard;
    }
    setMinimumWidth(200);
}

void ReviewCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    place();
}

void ReviewCard::place()
{
    const ReviewCardGeometry g = reviewCardGeometry(m_review, width(), m_canManage);
    auto put = [](QWidget *w, const QRect &r) {
        if (w)
            w->setGeometry(r);
    };
    put(m_product, g.product);
    if (m_product) {
        auto *name = m_product->findChild<QLabel *>(QStringLiteral("reviewProductName"));
        const int room = g.product.width() - kReviewProductRow - 18 - 20;
        name->setText(name->fontMetrics().elidedText(name->property("fullText").toString(), Qt::ElideRight, room));
    }
    put(m_header, g.header);
    put(m_title, g.title);
    put(m_comment, g.comment);
    put(m_images, g.images);
    put(m_metrics, g.metrics);
    for (int i = 0; i < m_chips.size() && i < g.chips.size(); ++i)
        m_chips[i]->setGeometry(g.chips[i]);
    if (m_bubble) {
        m_bubble->setGeometry(g.bubble);
        const int w = g.bubble.width();
        if (auto *head = m_bubble->findChild<QLabel *>(QStringLiteral("reviewReplyHead")))
            head->setGeometry(kReviewBubbleLeft + 22, 8, w - kReviewBubbleLeft - 22 - kReviewBubbleHeadRow - kReviewBubbleRight,
                              kReviewBubbleHeadRow);
        if (auto *guard = m_bubble->findChild<PermissionGuard *>())
            guard->setGeometry(w - kReviewBubbleRight - kReviewBubbleHeadRow + 4, 8, kReviewBubbleHeadRow,
                               kReviewBubbleHeadRow);
        if (auto *text = m_bubble->findChild<QLabel *>(QStringLiteral("reviewCardReplyText")))
            text->setGeometry(g.replyText);
    }
    if (m_replyButton && !g.replyButton.isEmpty()) {
        const int w = std::min(g.replyButton.width(), m_replyButton->sizeHint().width() + 8);
        m_replyButton->setGeometry(g.replyButton.right() - w + 1, g.replyButton.top(), w, g.replyButton.height());
    }
}

void ReviewCard::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = AppTheme::current().scheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, verticalMargin + 0.5, -0.5, -verticalMargin - 0.5);
    // A light shadow: two soft steps under the card.
    painter.setPen(Qt::NoPen);
    for (int step = 2; step >= 1; --step) {
        QColor shadow(0, 0, 0, 10 * (3 - step));
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.translated(0, step), 14, 14);
    }
    painter.setBrush(scheme.surface);
    QColor border = scheme.outlineVariant;
    border.setAlphaF(0.6);
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(card, 14, 14);
}

} // namespace zv
