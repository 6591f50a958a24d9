#include "feature/product_review/presentation/widgets/review_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "feature/permission/presentation/widgets/permission_guard.h"
#include "shared/widgets/app_network_image.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QLabel *reviewCardLabel(const QString &text, TextRole role, QWidget *parent, const char *objectName = nullptr,
                        bool muted = false)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTheme::current().font(role));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    if (muted) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, AppTheme::current().scheme().onSurfaceVariant);
        label->setPalette(palette);
    }
    return label;
}

QString reviewStars(int rating)
{
    const int full = qBound(0, rating, 5);
    return QString(full, QChar(0x2605)) + QString(5 - full, QChar(0x2606));
}

QString reviewerName(const ProductReview &review)
{
    if (!review.user)
        return QStringLiteral("Anonymous");
    const QString name =
        QString(review.user->firstName.value_or(QString()) + u' ' + review.user->lastName.value_or(QString())).trimmed();
    return name.isEmpty() ? QStringLiteral("Anonymous") : name;
}

// A photo that opens on a click.
class ReviewPhoto final : public QWidget {
public:
    ReviewPhoto(const QString &url, std::function<void(const QString &)> open, QWidget *parent)
        : QWidget(parent), m_url(url), m_open(std::move(open))
    {
        setObjectName(QStringLiteral("reviewPhoto"));
        setProperty("url", url);
        setFixedSize(64, 64);
        setCursor(Qt::PointingHandCursor);
        auto *image = new AppNetworkImage(url, 64, 64, ImageFit::cover, nullptr, nullptr, this);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        image->setGeometry(0, 0, 64, 64);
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

} // namespace

ReviewCard::ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent)
    : QFrame(parent), m_review(review)
{
    setObjectName(QStringLiteral("reviewCard"));
    setProperty("reviewId", review.id);
    setFrameShape(QFrame::StyledPanel);
    const ColorScheme &scheme = AppTheme::current().scheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *head = new QHBoxLayout;
    auto *names = new QVBoxLayout;
    names->addWidget(reviewCardLabel(reviewerName(review), TextRole::titleSmall, this, "reviewCardUser"));
    QString meta = review.product ? review.product->name : QString();
    if (review.createdAt) {
        const QString date = QLocale().toString(review.createdAt->toLocalTime().date(), QLocale::ShortFormat);
        meta = meta.isEmpty() ? date : meta + QStringLiteral(" · ") + date;
    }
    names->addWidget(reviewCardLabel(meta, TextRole::bodySmall, this, "reviewCardMeta", true));
    head->addLayout(names, 1);
    auto *stars = reviewCardLabel(reviewStars(review.rating), TextRole::titleSmall, this, "reviewCardStars");
    QPalette starPalette = stars->palette();
    starPalette.setColor(QPalette::WindowText, QColor(0xFF, 0xA0, 0x00));
    stars->setPalette(starPalette);
    head->addWidget(stars, 0, Qt::AlignTop);
    column->addLayout(head);

    if (review.title && !review.title->trimmed().isEmpty())
        column->addWidget(reviewCardLabel(*review.title, TextRole::titleSmall, this, "reviewCardTitle"));
    if (review.comment && !review.comment->trimmed().isEmpty())
        column->addWidget(reviewCardLabel(*review.comment, TextRole::bodyMedium, this, "reviewCardComment"));
    if (!review.images.isEmpty()) {
        auto *photos = new QHBoxLayout;
        photos->setSpacing(6);
        for (const QString &url : review.images)
            photos->addWidget(new ReviewPhoto(url, actions.openImage, this));
        photos->addStretch(1);
        column->addLayout(photos);
    }

    if (review.hasReply()) {
        auto *bubble = new QFrame(this);
        bubble->setObjectName(QStringLiteral("reviewCardReply"));
        bubble->setAutoFillBackground(true);
        QPalette bubblePalette = bubble->palette();
        bubblePalette.setColor(QPalette::Window, scheme.surfaceContainerHigh);
        bubble->setPalette(bubblePalette);
        auto *bubbleColumn = new QVBoxLayout(bubble);
        bubbleColumn->setContentsMargins(10, 8, 6, 8);
        auto *bubbleHead = new QHBoxLayout;
        bubbleHead->addWidget(reviewCardLabel(QStringLiteral("Your reply"), TextRole::labelLarge, bubble), 1);
        auto *menuButton = new QToolButton(bubble);
        menuButton->setObjectName(QStringLiteral("reviewCardReplyMenu"));
        menuButton->setText(QStringLiteral("⋯"));
        menuButton->setToolTip(QStringLiteral("Reply actions"));
        menuButton->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(menuButton);
        menu->setObjectName(QStringLiteral("reviewCardReplyActions"));
        QAction *edit = menu->addAction(QStringLiteral("Edit reply"));
        edit->setObjectName(QStringLiteral("reviewCardEditReply"));
        QAction *remove = menu->addAction(QStringLiteral("Delete reply"));
        remove->setObjectName(QStringLiteral("reviewCardDeleteReply"));
        connect(edit, &QAction::triggered, this, [this, reply = actions.reply] {
            if (reply)
                reply(m_review);
        });
        connect(remove, &QAction::triggered, this, [this, deleteReply = actions.deleteReply] {
            if (deleteReply)
                deleteReply(m_review);
        });
        menuButton->setMenu(menu);
        auto *guard = new PermissionGuard(menuButton, PermissionGuardMode::hide, QStringLiteral("review"),
                                          QStringLiteral("manage"), permissions, bubble);
        guard->setObjectName(QStringLiteral("reviewCardReplyMenuGuard"));
        bubbleHead->addWidget(guard);
        bubbleColumn->addLayout(bubbleHead);
        bubbleColumn->addWidget(reviewCardLabel(review.reply->trimmed(), TextRole::bodyMedium, bubble,
                                                "reviewCardReplyText"));
        column->addWidget(bubble);
    } else {
        auto *replyButton = new QPushButton(QStringLiteral("Reply to customer"), this);
        replyButton->setObjectName(QStringLiteral("reviewCardReplyButton"));
        connect(replyButton, &QPushButton::clicked, this, [this, reply = actions.reply] {
            if (reply)
                reply(m_review);
        });
        auto *guard = new PermissionGuard(replyButton, PermissionGuardMode::hide, QStringLiteral("review"),
                                          QStringLiteral("manage"), permissions, this);
        guard->setObjectName(QStringLiteral("reviewCardReplyButtonGuard"));
        column->addWidget(guard, 0, Qt::AlignRight);
    }
}

ReviewSummaryCard::ReviewSummaryCard(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("reviewSummaryCard"));
    setFrameShape(QFrame::StyledPanel);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(20);
    auto *left = new QVBoxLayout;
    left->addWidget(reviewCardLabel(QString(), TextRole::displaySmall, this, "reviewSummaryAverage"));
    left->addWidget(reviewCardLabel(QString(), TextRole::titleSmall, this, "reviewSummaryStars"));
    left->addWidget(reviewCardLabel(QString(), TextRole::bodySmall, this, "reviewSummaryTotal", true));
    row->addLayout(left);
    auto *middle = new QVBoxLayout;
    middle->setSpacing(2);
    for (int star = 5; star >= 1; --star) {
        auto *line = reviewCardLabel(QString(), TextRole::bodySmall, this);
        line->setObjectName(QStringLiteral("reviewSummaryBreakdown%1").arg(star));
        middle->addWidget(line);
    }
    row->addLayout(middle, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(reviewCardLabel(QString(), TextRole::bodyMedium, this, "reviewSummaryReplied"));
    right->addWidget(reviewCardLabel(QString(), TextRole::bodyMedium, this, "reviewSummaryUnreplied"));
    right->addStretch(1);
    row->addLayout(right);
    setSummary(std::nullopt);
}

void ReviewSummaryCard::setSummary(const std::optional<ProductReviewSummary> &summary)
{
    const ProductReviewSummary s = summary.value_or(ProductReviewSummary{});
    findChild<QLabel *>(QStringLiteral("reviewSummaryAverage"))->setText(QString::number(s.average, 'f', 1));
    findChild<QLabel *>(QStringLiteral("reviewSummaryStars"))->setText(reviewStars(int(s.average + 0.5)));
    findChild<QLabel *>(QStringLiteral("reviewSummaryTotal"))
        ->setText(QString::number(s.total) + (s.total == 1 ? QStringLiteral(" review") : QStringLiteral(" reviews")));
    for (int star = 5; star >= 1; --star) {
        findChild<QLabel *>(QStringLiteral("reviewSummaryBreakdown%1").arg(star))
            ->setText(QString::number(star) + QStringLiteral(" ★  ") + QString::number(s.breakdown.value(star)));
    }
    findChild<QLabel *>(QStringLiteral("reviewSummaryReplied"))
        ->setText(QStringLiteral("Replied: ") + QString::number(s.replied));
    findChild<QLabel *>(QStringLiteral("reviewSummaryUnreplied"))
        ->setText(QStringLiteral("Needs reply: ") + QString::number(s.unreplied));
}

} // namespace zv
