#pragma once

#include <QWidget>

#include <memory>

namespace zv {

class PermissionCubit;
class ProductReviewCubit;
class ProductReviewRepository;

// How the reviews page lays itself out, by the window's width and orientation.
enum class ReviewsLayout { mobile, tabletPortrait, tabletLandscape, desktop };
ReviewsLayout reviewsLayoutFor(const QSize &size);
int reviewsSideMargin(ReviewsLayout layout);
int reviewsColumnCount(ReviewsLayout layout);

// The store's product reviews: summary, search, filters, pages of reviews and the replies.
// Its list holder lives and closes with the page.
class ProductReviewsPage final : public QWidget {
    Q_OBJECT
public:
    ProductReviewsPage(std::shared_ptr<ProductReviewRepository> repository, PermissionCubit *permissions,
                       QWidget *parent = nullptr);
    ~ProductReviewsPage() override;

    ProductReviewCubit &cubit() const;
    ReviewsLayout layoutMode() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_d;
};

} // namespace zv
