#include "feature/product_review/data/repositories/product_review_repository_impl.h"
#include "../../review_fixture_test.h"
#include "stand_in_routes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The stand-in's review routes, read through the console's own repository.
class ProductReviewStandInTest : public testing::ReviewServiceFixture {
protected:
    void SetUp() override
    {
        ReviewServiceFixture::SetUp();
        standin::installRoutes(service);
        repo = std::make_shared<ProductReviewRepositoryImpl>(client);
    }
    std::shared_ptr<ProductReviewRepositoryImpl> repo;
};

TEST_F(ProductReviewStandInTest, ReviewsComeInPagesOfTenAndFilter)
{
    const ProductReviewListResult first = testing::await(repo->listReviews(ProductReviewQuery{}));
    EXPECT_EQ(first.items.size(), 10);
    EXPECT_EQ(first.total, 60);
    EXPECT_EQ(first.totalPages, 6);
    // These are tallied over all six pages, because the expected totals describe the whole set of
    // 60 reviews and not a single page.
    int titled = 0, liked = 0, reported = 0, avatars = 0, thumbnails = 0;
    for (int page = 1; page <= first.totalPages; ++page) {
        ProductReviewQuery query;
        query.page = page;
        for (const ProductReview &review : testing::await(repo->listReviews(query)).items) {
            titled += review.title.has_value();
            liked += review.likeCount > 0;
            reported += review.reportCount > 0;
            avatars += review.user && review.user->avatar.has_value();
            thumbnails += review.product && review.product->thumbnailUrl.has_value();
        }
    }
    EXPECT_GT(titled, 0);
    EXPECT_GT(liked, 0);
    EXPECT_GT(reported, 0);
    // Exactly half of the 60 reviews carry an avatar, so both the picture and the missing one
    // occur in the sample data.
    EXPECT_EQ(avatars, 30);
    EXPECT_EQ(thumbnails, 60);

    ProductReviewQuery unanswered;
    // The two filters are set together, so each returned review has to meet both.
    unanswered.replied = false;
    unanswered.withImages = true;
    for (const ProductReview &review : testing::await(repo->listReviews(unanswered)).items) {
        EXPECT_FALSE(review.hasReply()) << review.id.toStdString();
        EXPECT_FALSE(review.images.isEmpty()) << review.id.toStdString();
    }
    ProductReviewQuery fives;
    fives.rating = 5;
    for (const ProductReview &review : testing::await(repo->listReviews(fives)).items)
        EXPECT_EQ(review.rating, 5);
}

TEST_F(ProductReviewStandInTest, RepliesMoveTheSummary)
{
    const ProductReviewSummary before = testing::await(repo->getSummary());
    EXPECT_EQ(before.replied + before.unreplied, before.total);
    ProductReviewQuery unanswered;
    unanswered.replied = false;
    // The target must be unanswered: replying to an answered review would not raise the replied
    // count by one.
    const ProductReview target = testing::await(repo->listReviews(unanswered)).items.first();
    const ProductReview answered = testing::await(repo->reply(target.id, QStringLiteral("អរគុណ · Thank you")));
    EXPECT_EQ(answered.reply, QStringLiteral("អរគុណ · Thank you"));
    EXPECT_EQ(testing::await(repo->getSummary()).replied, before.replied + 1);
    testing::await(repo->deleteReply(target.id));
    // Compares the complete summary, so deleting the reply must restore the unreplied count as
    // well as the replied one.
    EXPECT_EQ(testing::await(repo->getSummary()), before);
}

} // namespace
} // namespace zv
