/*
 * Decides once, in the constructor, whether to build the wrapped page or show a refusal. A user
 * change later on does not revisit that choice.
 */
#include "shared/widgets/admin_only_page.h"

#include "core/services/auth_service.h"
#include "core/session/auth_response.h"
#include "core/services/translator.h"
#include "shared/widgets/loading_error.h"

#include <QVBoxLayout>

namespace zv {

namespace {

bool adminOnlyPageAllows(const AuthService *auth)
{
    // Each missing piece refuses: no service, no session, no user in the session, or a user type
    // other than admin.
    if (!auth)
        return false;
    const auto &session = auth->authResponse();
    return session && session->user && session->user->userType == UserType::admin;
}

} // namespace

AdminOnlyPage::AdminOnlyPage(std::function<QWidget *()> build, std::shared_ptr<AuthService> auth, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("adminOnlyPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The check comes before build() is called, because building is what could start the page's
    // work. An empty build function also ends in the refusal, since calling it would throw.
    if (adminOnlyPageAllows(auth.get()) && build) {
        m_content = build();
        // Adding it to the layout makes this widget its parent, and so its owner.
        layout->addWidget(m_content);
        return;
    }
    auto *refused = new ErrorView(t("common.admin_only"), {}, this);
    refused->setObjectName(QStringLiteral("adminOnlyRefusal"));
    layout->addWidget(refused);
}

} // namespace zv
