/*
 * Helpers through which the sign-in pages move on the navigator's stack and react to the shared
 * state machine. A context without a navigator is accepted: the queries answer false and the moves
 * do nothing. Navigations that return a task are handed to detachRoute, so the helpers return
 * without waiting for them.
 */
#include "feature/auth/presentation/pages/auth_page_context.h"

#include "core/routing/navigator.h"
#include "core/utils/async.h"
#include "feature/auth/presentation/bloc/auth_bloc.h"
#include "shared/widgets/app_message.h"

namespace zv {

namespace {
const QString kSeller = QStringLiteral("/seller");
const QString kAuthPageContextTag = QStringLiteral("[AuthPages]");
} // namespace

void detachRoute(QCoro::Task<QVariant> navigation)
{
    // Touches no page: only the navigation's failure is worth a log line.
    detach([](QCoro::Task<QVariant> route) -> QCoro::Task<> {
        const QVariant ignored = co_await std::move(route);
        Q_UNUSED(ignored)
    }(std::move(navigation)),
           kAuthPageContextTag);
}

bool isOnStack(const AuthPageContext &context, const QWidget *page)
{
    // The page is only looked up; the const is cast away to fit the parameter of contains.
    return context.navigator && context.navigator->contains(const_cast<QWidget *>(page));
}

bool isTopPage(const AuthPageContext &context, const QWidget *page)
{
    return context.navigator && context.navigator->currentPage() == page;
}

void closeAuthPage(const AuthPageContext &context, QWidget *page)
{
    if (!context.navigator)
        return;
    if (context.navigator->currentPage() == page)
        context.navigator->pop();
    else
        context.navigator->removePage(page);
}

void popToFirst(const AuthPageContext &context)
{
    // The condition matches no route, so no particular page stops the popping.
    if (context.navigator)
        context.navigator->popUntil([](const RouteSettings &) { return false; });
}

void goToSellerAlone(const AuthPageContext &context)
{
    if (!context.navigator)
        return;
    // Both checks are needed: "/seller" on top of other pages still has to be made the only page.
    if (context.navigator->depth() == 1 && context.navigator->currentRoute().name == kSeller)
        return;
    detachRoute(context.navigator->pushAndRemoveUntil(kSeller, {}));
}

void replaceTopWithSeller(const AuthPageContext &context)
{
    // Already there, so the page is not replaced by a fresh copy of itself.
    if (!context.navigator || context.navigator->currentRoute().name == kSeller)
        return;
    detachRoute(context.navigator->pushReplacement(kSeller));
}

void followSignInOutcome(const AuthPageContext &context, QWidget *page)
{
    // Other states, such as loading, are ignored here and left to the page.
    const AuthState &state = context.bloc->state();
    if (std::holds_alternative<AuthAuthenticated>(state))
        popToFirst(context);
    else if (const auto *failure = std::get_if<AuthFailure>(&state))
        AppMessage::error(page, failure->message);
}

} // namespace zv
