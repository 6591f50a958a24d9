#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace zv {

// The stored "onboarding seen" flag and the hook run once the user has finished onboarding.
class OnboardingService {
public:
    using Hook = std::function<QCoro::Task<void>()>;

    // True unless the preference "onboarding_seen" is the text "true" (also when reading fails).
    static QCoro::Task<bool> shouldShow();
    // Stores the flag, then runs the hook and waits for it. Failures of either are ignored.
    static QCoro::Task<void> markSeen();

    // The registry installs the hook that makes the default printer profiles.
    static void setOnMarkedSeen(Hook hook);
    static bool hasOnMarkedSeen();
};

} // namespace zv
