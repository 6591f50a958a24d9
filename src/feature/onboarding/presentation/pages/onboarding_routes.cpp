/*
 * Registers builders for the two start-up pages, so that each page is created only when the router
 * asks for it.
 */
#include "feature/onboarding/presentation/pages/onboarding_routes.h"

#include "core/routing/app_router.h"
#include "feature/onboarding/presentation/pages/onboarding_page.h"
#include "feature/onboarding/presentation/pages/splash_page.h"
#include "feature/onboarding/presentation/widgets/animation_settings.h"

namespace zv {

// Both builders hold their own copy of `context`, which therefore outlives this call; whatever it
// refers to must stay valid as long as the router can build pages.
void registerOnboardingPages(AppRouter &router, std::function<OnboardingRouteContext()> context)
{
    router.registerPage(AppPage::splash, [context](const QVariant &) -> QWidget * {
        const OnboardingRouteContext c = context();
        return new SplashPage(SplashPageContext{c.authBloc, c.permissionCubit, c.navigator, c.notifications});
    });
    router.registerPage(AppPage::onboarding, [context](const QVariant &) -> QWidget * {
        return new OnboardingPage(OnboardingPageContext{context().navigator, AnimationSettings::platform()});
    });
}

} // namespace zv
