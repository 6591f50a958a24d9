#pragma once

#include "feature/product_review/domain/entities/product_review.h"

#include <QDateTime>
#include <QFrame>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class PermissionCubit;

// A short relative text for `time` seen at `now`: "just now", "5m ago", "3h ago", "2d ago",
// "4mo ago", "1y ago"; an empty text without a time.
QString reviewTimeAgo(const std::optional<QDateTime> &time, const QDateTime &now);

// One review: product, reviewer with stars and age, title, comment, photos, likes, photos and
// reports, and the store's reply or the button to give one. The reply button and the reply
// menu are only for holders of ("review", "manage"). The card's height follows from the
// review's texts and its width alone (heightFor), so a list can place cards it has not made.
// A list can show another review in a card it already has (setReview): each part is made the
// first time a review needs it and hidden while the review shown has none.
class ReviewCard final : public QFrame {
    Q_OBJECT
public:
    static constexpr int verticalMargin = 6;
    static constexpr int padding = 14;

    struct Actions {
        std::function<void(const ProductReview &)> reply;
        std::function<void(const ProductReview &)> editReply; // none: as reply
        std::function<void(const ProductReview &)> deleteReply;
        std::function<void(const QString &url)> openImage;
        std::function<QDateTime()> now; // none: the device's clock
    };

    ReviewCard(const ProductReview &review, PermissionCubit *permissions, Actions actions, QWidget *parent = nullptr);
    ~ReviewCard() override;

    const ProductReview &review() const { return m_review; }
    void setReview(const ProductReview &review);
    // The whole card's height at `width`, its margins included; `canManage` gives the reply
    // button its row.
    static int heightFor(const ProductReview &review, int width, bool canManage);
    static bool canManage(const PermissionCubit *permissions);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    void place();

    ProductReview m_review;
    bool m_canManage = false;
    std::unique_ptr<Parts> m_d;
};

// The store's overview: average with stars, the count, the stars' bars and the reply figures.
class ReviewSummaryCard final : public QFrame {
    Q_OBJECT
public:
    explicit ReviewSummaryCard(QWidget *parent = nullptr);
    void setSummary(const std::optional<ProductReviewSummary> &summary);
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    // The parts of the card as texts and fractions, for the card and its tests.
    static QString averageText(double average);
    static int fullStars(double average);
    static QString totalText(int total);
    static QString replyRateText(int replied, int total);
    // Bars for stars 5 down to 1, each the star's count over the largest count.
    static QList<double> barFractions(const QMap<int, int> &breakdown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    std::optional<ProductReviewSummary> m_summary;
    bool m_compact = false;
    QWidget *m_body = nullptr;
};

} // namespace zv
