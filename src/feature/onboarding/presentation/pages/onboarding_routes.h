#pragma once

#include <functional>

namespace zv {

class AppRouter;
class AuthBloc;
class Navigator;
class NotificationService;
class PermissionCubit;

// What the start-up pages are built with; asked each time one is built, so the navigator may
// be made after registration.
struct OnboardingRouteContext {
    AuthBloc *authBloc = nullptr;
    PermissionCubit *permissionCubit = nullptr;
    Navigator *navigator = nullptr;
    NotificationService *notifications = nullptr;
};

// Makes "/" and "/splash" lead to the splash page and "/onboarding" to the onboarding.
void registerOnboardingPages(AppRouter &router, std::function<OnboardingRouteContext()> context);

} // namespace zv
