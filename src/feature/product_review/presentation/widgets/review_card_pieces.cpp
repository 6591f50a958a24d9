/*
 * Works out how a review card looks and is laid out from the review's data and a width alone,
 * without making a widget. The geometry function stacks the parts from top to bottom and measures
 * texts with the theme fonts given here, so a text drawn in another font would no longer fit its
 * rect. The chip list is built apart from the chip places, and the two match by index.
 */
#include "feature/product_review/presentation/widgets/review_card_pieces.h"

#include "feature/product_review/presentation/widgets/review_card.h"

#include <QFontMetrics>
#include <QPalette>

namespace zv {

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

// The box is about a million pixels high, so only the width limits the text and the result is its
// full wrapped height. The width is raised to at least 1.
int reviewCardTextHeight(const QFont &font, const QString &text, int width)
{
    const QFontMetrics metrics(font);
    return metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).height();
}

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

// The sum mirrors ReviewChip::paintChip: 8 before the icon, 14 for it, 4 to the text, then 10 left
// at the right. A text 50 wide gives 86. Change both together.
int reviewChipWidth(const QString &text)
{
    return 8 + 14 + 4 + QFontMetrics(reviewCardChipFont()).horizontalAdvance(text) + 10;
}

ReviewCardGeometry reviewCardGeometry(const ProductReview &review, int width, bool canManage)
{
    ReviewCardGeometry g;
    const int x = ReviewCard::padding;
    // At width 400 the parts are 372 wide; below 68 they stay 40 wide and reach past the padding.
    const int inner = std::max(40, width - 2 * ReviewCard::padding);
    int y = ReviewCard::verticalMargin + ReviewCard::padding;
    bool first = true;
    // Places the next part and moves `y` to its bottom. The gap comes before every part but the
    // first, so an absent part leaves no double gap and nothing trails the last one.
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
        // Chip rects are relative to `metrics`, whose height is known only after wrapping. With
        // 372 to fill, three chips of 150 start at 0, 156 and, as 312 + 150 is too much, at 0
        // again 30 lower; `metrics` is then 54 high.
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
        // Relative to the bubble, not the card: the text starts 36 below the bubble's top.
        g.replyText = QRect(kReviewBubbleLeft, 8 + kReviewBubbleHeadRow + 4, textWidth, textHeight);
    } else if (canManage) {
        g.replyButton = take(kReviewReplyButton);
    }
    // `y` is the bottom of the last part here. A header alone gives 20 + 36 + 14 + 6 = 76.
    g.height = y + ReviewCard::padding + ReviewCard::verticalMargin;
    return g;
}

ReviewTextLabel *reviewCardLabel(const QString &text, const QFont &font, QWidget *parent, const char *objectName,
                                 const QColor &color, bool wrap)
{
    auto *label = new ReviewTextLabel(text, parent);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    if (objectName)
        label->setObjectName(QLatin1String(objectName));
    // An invalid colour, the default argument, leaves the label's palette as it is.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    }
    return label;
}

} // namespace zv
