/*
 * Connects the sign-in routes to the pages they open. Each builder holds its own copy of the
 * `context` function and calls it when a page is built, so a page gets the context of that moment,
 * not of the registration.
 */
#include "feature/auth/presentation/pages/auth_routes.h"

#include "core/routing/app_router.h"
#include "feature/auth/presentation/pages/forgot_password_page.h"
#include "feature/auth/presentation/pages/login_page.h"
#include "feature/auth/presentation/pages/mfa_verification_page.h"
#include "feature/auth/presentation/pages/otp_verification_page.h"
#include "feature/auth/presentation/pages/profile_setup_page.h"
#include "feature/auth/presentation/pages/register_page.h"
#include "feature/auth/presentation/pages/reset_otp_verification_page.h"

namespace zv {

void registerAuthPages(AppRouter &router, std::function<AuthPageContext()> context)
{
    // This route ignores its argument, as do registration, forgotten password and profile setup.
    router.registerPage(AppPage::login, [context](const QVariant &) -> QWidget * { return new LoginPage(context()); });
    router.registerPage(AppPage::registration,
                        [context](const QVariant &) -> QWidget * { return new RegisterPage(context()); });
    router.registerPage(AppPage::forgotPassword,
                        [context](const QVariant &) -> QWidget * { return new ForgotPasswordPage(context()); });
    // The route argument reaches the page as a string; a missing one or one that cannot be
    // converted becomes an empty string, so whoever navigates here has to supply it.
    router.registerPage(AppPage::otpVerification, [context](const QVariant &argument) -> QWidget * {
        return new OtpVerificationPage(context(), argument.toString(), false);
    });
    router.registerPage(AppPage::resetOtpVerification, [context](const QVariant &argument) -> QWidget * {
        return new ResetOtpVerificationPage(context(), argument.toString());
    });
    router.registerPage(AppPage::mfaVerification, [context](const QVariant &argument) -> QWidget * {
        return new MfaVerificationPage(context(), argument.toString());
    });
    router.registerPage(AppPage::profileSetup,
                        [context](const QVariant &) -> QWidget * { return new ProfileSetupPage(context()); });
}

} // namespace zv
