/*
 * Checks the state changes of the banner cubit against a fake repository whose answers can be
 * refused or held back. The state keeps two pairs of status and error text, one for the list and
 * deletes and one for saves, so a failure in one leaves the other readable. A save or delete that
 * succeeds is followed by a reload, and the fake's record of list queries shows whether one took
 * place.
 */
#include "../../banner_fake_repository.h"
#include "feature/banner/presentation/cubit/banner_cubit.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zv {
namespace {

using testing::FakeBannerRepository;

class BannerCubitTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeBannerRepository> repo = std::make_shared<FakeBannerRepository>();
    // Declared after repo because members are initialised in declaration order and the cubit is
    // built from it.
    BannerCubit cubit{repo};
};

TEST_F(BannerCubitTest, AFailedFirstLoadIsEmptyAndAFailedReloadKeepsTheList)
{
    // Counts the loads still to be refused: at 1 this load fails and the next succeeds without a
    // reset.
    repo->failLists = 1;
    testing::await(cubit.loadBanners());
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_TRUE(cubit.state().banners.isEmpty());
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("list refused"));

    testing::await(cubit.loadBanners());
    ASSERT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(cubit.state().errorMessage, std::nullopt);
    repo->failLists = 1;
    // The refused reload asks for another placement, yet the three banners stay, so the list kept
    // need not match the query last asked for.
    testing::await(cubit.loadBanners(BannerListQuery{BannerPlacement::searchTop, std::nullopt}));
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_EQ(cubit.state().banners.size(), 3);
}

TEST_F(BannerCubitTest, ASaveWhileFilteredReloadsEverythingAndAnswersTrue)
{
    // One of the fake's three banners passes this filter, so a size of 3 after the save can only
    // come from an unfiltered reload.
    testing::await(cubit.loadBanners(BannerListQuery{BannerPlacement::searchTop, BannerPlatform::web}));
    EXPECT_EQ(cubit.state().banners.size(), 1);
    EXPECT_TRUE(testing::await(cubit.createBanner(BannerCreateRequest{})));
    EXPECT_EQ(repo->queries.last(), BannerListQuery{});
    EXPECT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::success);

    // The save stands even when the reload after it fails.
    repo->failLists = 1;
    EXPECT_TRUE(testing::await(cubit.updateBanner(QStringLiteral("b1"), BannerUpdateRequest{})));
    // The two statuses part here: formStatus tells of the save, status of the reload.
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::success);
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
}

TEST_F(BannerCubitTest, AFailedSaveKeepsTheListAndTheNextSaveClearsItsText)
{
    testing::await(cubit.loadBanners());
    // Taken after the first load, so an unchanged count below means that no reload followed.
    const int lists = int(repo->queries.size());
    repo->failSaves = 1;
    EXPECT_FALSE(testing::await(cubit.createBanner(BannerCreateRequest{})));
    EXPECT_EQ(cubit.state().formStatus, BannerStatus::failure);
    EXPECT_EQ(cubit.state().formErrorMessage, QStringLiteral("save refused"));
    EXPECT_EQ(cubit.state().status, BannerStatus::success);
    EXPECT_EQ(repo->queries.size(), lists);

    // Without the hold, the loading state could be over before it was looked at.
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
    // A delete reports through the list's status and text, not through those of the form.
    EXPECT_EQ(cubit.state().status, BannerStatus::failure);
    EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("delete refused"));
    EXPECT_EQ(cubit.state().banners.size(), 3);
    EXPECT_EQ(repo->queries.size(), lists);

    // The single refusal is used up, so the same delete now succeeds and adds one query, the
    // reload.
    testing::await(cubit.deleteBanner(QStringLiteral("b1")));
    EXPECT_EQ(cubit.state().status, BannerStatus::success);
    EXPECT_EQ(cubit.state().banners.size(), 2);
    EXPECT_EQ(repo->queries.size(), lists + 1);
}

// Each request answered only after its holder closed or went: nothing is emitted and no
// reload follows a save or a delete.
TEST_F(BannerCubitTest, AnAnswerAfterTheHolderClosedOrWentIsDropped)
{
    const std::pair<const char *, std::function<void(BannerCubit &)>> requests[] = {
        {"list", [](BannerCubit &c) { (void)c.loadBanners(BannerListQuery{BannerPlacement::searchTop, std::nullopt}); }},
        {"create", [](BannerCubit &c) { (void)c.createBanner(BannerCreateRequest{}); }},
        {"update", [](BannerCubit &c) { (void)c.updateBanner(QStringLiteral("b1"), BannerUpdateRequest{}); }},
        {"delete", [](BannerCubit &c) { (void)c.deleteBanner(QStringLiteral("b1")); }},
    };
    for (const auto &[name, start] : requests)
        for (const bool destroy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (destroy ? " destroyed" : " closed"));
            // All three kinds are held, so the request waits whichever one this turn starts.
            repo->holdLists = repo->holdSaves = repo->holdDeletes = true;
            auto held = std::make_unique<BannerCubit>(repo);
            start(*held);
            // Counted once the request has started, so a list request's own query is already in
            // and only a reload would add to it.
            const qsizetype lists = repo->queries.size();
            const int answered = repo->answers;
            // Attached after the start, so a change made by starting the request is not counted.
            QSignalSpy emitted(held.get(), &StateHolder::stateChanged);
            if (destroy)
                held.reset();
            else
                held->close();
            repo->release();
            ASSERT_TRUE(testing::waitUntil([&] { return repo->answers == answered + 1; }));
            // The repository has answered by now; the event loop runs on a little so that a late
            // change or reload would still be caught.
            testing::spinFor(20);
            EXPECT_EQ(emitted.count(), 0);
            EXPECT_EQ(repo->queries.size(), lists);
        }
}

} // namespace
} // namespace zv
