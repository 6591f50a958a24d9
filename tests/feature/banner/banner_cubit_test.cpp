/*
 * Checks how BannerCubit changes its state when the repository answers, refuses or keeps it
 * waiting. Each test arms the fake, awaits a cubit call and reads the state afterwards. Loads and
 * deletes report through status and errorMessage, saves through formStatus and formErrorMessage,
 * so one pair can show a failure while the other shows success.
 */
#include "banner_fake_repository.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "support/wait.h"

namespace zv {
namespace {

using testing::FakeBannerRepository;

class BannerCubitTest : public ::testing::Test {
protected:
    // Declared before the cubit, which is built from it; members are initialised in the order of
    // declaration.
    std::shared_ptr<FakeBannerRepository> repo = std::make_shared<FakeBannerRepository>();
    BannerCubit cubit{repo};
};

TEST_F(BannerCubitTest, AFailedFirstLoadIsEmptyAndAFailedReloadKeepsTheList)
{
    repo->failLists = 1;
    testing::await(cubit.loadBanners());
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_TRUE(cubit.state().banners.isEmpty());
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("list refused"));

    testing::await(cubit.loadBanners());
    ASSERT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(cubit.state().errorMessage, std::nullopt);
    repo->failLists = 1;
    // This filter would match one banner, so the three still listed are those of the load before
    // it.
    testing::await(cubit.loadBanners(BannerListQuery{BannerPlacement::searchTop, std::nullopt}));
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_EQ(cubit.state().banners.size(), 3);
}

TEST_F(BannerCubitTest, ASaveWhileFilteredReloadsEverythingAndAnswersTrue)
{
    testing::await(cubit.loadBanners(BannerListQuery{BannerPlacement::searchTop, BannerPlatform::web}));
    EXPECT_EQ(cubit.state().banners.size(), 1);
    EXPECT_TRUE(testing::await(cubit.createBanner(BannerCreateRequest{})));
    // The reload after a save uses the default query, so the filter is dropped and the list grows
    // from one banner to three.
    EXPECT_EQ(repo->queries.last(), BannerListQuery{});
    EXPECT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::success);

    // The save stands even when the reload after it fails.
    repo->failLists = 1;
    EXPECT_TRUE(testing::await(cubit.updateBanner(QStringLiteral("b1"), BannerUpdateRequest{})));
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::success);
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
}

TEST_F(BannerCubitTest, AFailedSaveKeepsTheListAndTheNextSaveClearsItsText)
{
    testing::await(cubit.loadBanners());
    // Remembered so that an unchanged count proves the refused save caused no reload.
    const int lists = int(repo->queries.size());
    repo->failSaves = 1;
    EXPECT_FALSE(testing::await(cubit.createBanner(BannerCreateRequest{})));
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::failure);
    EXPECT_EQ(cubit.state().formErrorMessage, QStringLiteral("save refused"));
    EXPECT_EQ(cubit.state().status, BannerStatus::success);
    EXPECT_EQ(repo->queries.size(), lists);

    // Holding the save keeps the cubit in its loading state long enough to show that the old error
    // text goes when a save starts, not when it ends.
    repo->holdSaves = true;
    auto next = cubit.createBanner(BannerCreateRequest{});
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state().formStatus == BannerStatus::loading; }));
    EXPECT_EQ(cubit.state().formErrorMessage, std::nullopt);
    repo->release();
    EXPECT_TRUE(testing::await(std::move(next)));
}

TEST_F(BannerCubitTest, AFailedDeleteIsShownAndNotFollowedByAReload)
{
    testing::await(cubit.loadBanners());
    const int lists = int(repo->queries.size());
    repo->failDeletes = 1;
    testing::await(cubit.deleteBanner(QStringLiteral("b1")));
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("delete refused"));
    EXPECT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(repo->queries.size(), lists);

    // The one armed failure is used up, so the same delete now succeeds, removes "b1" and is
    // followed by one reload.
    testing::await(cubit.deleteBanner(QStringLiteral("b1")));
    EXPECT_EQ(cubit.state().status, BannerStatus::success);
    EXPECT_EQ(cubit.state().banners.size(), 2);
    EXPECT_EQ(repo->queries.size(), lists + 1);
}

} // namespace
} // namespace zv
