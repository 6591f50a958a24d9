#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace zv {

class AuthBloc;
class AuthRepository;
class Navigator;

// What every sign-in page works with: the one shared state machine, the repository (for the
// login page's store lookup) and the navigator whose stack the pages live on.
struct AuthPageContext {
    AuthBloc *bloc = nullptr;
    std::shared_ptr<AuthRepository> repository;
    Navigator *navigator = nullptr;
};

// Runs a navigation whose result nobody waits for.
void detachRoute(QCoro::Task<QVariant> navigation);

// A sign-in page follows the state machine only while it is on the navigator's stack.
bool isOnStack(const AuthPageContext &context, const QWidget *page);
bool isTopPage(const AuthPageContext &context, const QWidget *page);
// Closes `page`: pops it when on top, else removes it from the stack.
void closeAuthPage(const AuthPageContext &context, QWidget *page);
// For pages that finish a sign-in: once signed in only the newest page is kept; a failure is
// shown as a toast on `page`.
void followSignInOutcome(const AuthPageContext &context, QWidget *page);
// Leaves only the newest page of the stack.
void popToFirst(const AuthPageContext &context);
// The "/seller" page alone on the stack.
void goToSellerAlone(const AuthPageContext &context);
// Replaces the top page by "/seller".
void replaceTopWithSeller(const AuthPageContext &context);

} // namespace zv
