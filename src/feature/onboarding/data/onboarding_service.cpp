/*
 * Keeps the answer to whether onboarding is still due in the preferences, and runs one replaceable
 * callback when it is done. Storage exceptions and hook failures are logged rather than passed on
 * to the caller.
 */
#include "feature/onboarding/data/onboarding_service.h"

#include "core/storage/preferences.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

const QString seenKey = QStringLiteral("onboarding_seen");

// A function-local static is built on first use, so the hook can be set at any point of start-up.
OnboardingService::Hook &hookSlot()
{
    static OnboardingService::Hook hook;
    return hook;
}

} // namespace

QCoro::Task<bool> OnboardingService::shouldShow()
{
    try {
        co_return Preferences::shared().string(seenKey) != QLatin1String("true");
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[OnboardingService] reading the flag failed: ") + QString::fromUtf8(e.what());
        co_return true;
    }
}

QCoro::Task<void> OnboardingService::markSeen()
{
    // A failed write does not end the function; the hook below still runs.
    try {
        Preferences::shared().setValue(seenKey, QStringLiteral("true"));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[OnboardingService] writing the flag failed: ") + QString::fromUtf8(e.what());
    }
    // A copy: the hook may be replaced while it runs.
    const Hook hook = hookSlot();
    if (!hook)
        co_return;
    try {
        co_await hook();
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[OnboardingService] post-onboarding hook failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        qWarning().noquote() << QStringLiteral("[OnboardingService] post-onboarding hook failed");
    }
}

void OnboardingService::setOnMarkedSeen(Hook hook)
{
    // Replaces an earlier hook; an empty one switches the step off.
    hookSlot() = std::move(hook);
}

bool OnboardingService::hasOnMarkedSeen()
{
    return bool(hookSlot());
}

} // namespace zv
