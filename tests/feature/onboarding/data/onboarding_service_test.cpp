/*
 * Runs OnboardingService against a preferences file in a temporary directory and follows one flag
 * from absent, through a value that does not count, to the value markSeen() writes. The shared
 * Preferences and the marked-seen hook belong to the whole process, so the fixture sets both
 * before a test and clears both after it.
 */
#include "core/storage/preferences.h"
#include "feature/onboarding/data/onboarding_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace zv {
namespace {

using testing::await;

class OnboardingServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        OnboardingService::setOnMarkedSeen({});
    }
    void TearDown() override
    {
        OnboardingService::setOnMarkedSeen({});
        Preferences::setShared(nullptr);
    }

    QTemporaryDir dir;
};

TEST_F(OnboardingServiceTest, OnboardingIsShownUntilMarkedSeenAndAFailingHookIsIgnored)
{
    EXPECT_TRUE(await(OnboardingService::shouldShow()));
    Preferences::shared().setValue(QStringLiteral("onboarding_seen"), QStringLiteral("yes"));
    EXPECT_TRUE(await(OnboardingService::shouldShow()));

    int runs = 0;
    OnboardingService::setOnMarkedSeen([&runs]() -> QCoro::Task<void> {
        ++runs;
        throw std::runtime_error("box closed");
        // Never reached, but its presence makes the lambda a coroutine: the exception is then kept
        // in the returned task and surfaces when that is awaited, not at the call.
        co_return;
    });
    EXPECT_NO_THROW(await(OnboardingService::markSeen()));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(await(OnboardingService::shouldShow()));
    EXPECT_EQ(Preferences::shared().string(QStringLiteral("onboarding_seen")), QStringLiteral("true"));
}

} // namespace
} // namespace zv
