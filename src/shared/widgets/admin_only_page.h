#pragma once

#include <QWidget>

#include <functional>
#include <memory>

namespace zv {

class AuthService;

// A page only platform administrators may open. For an administrator it builds the page and
// shows it; anyone else sees an error view with "common.admin_only", and the page is never
// built, so it sends nothing.
class AdminOnlyPage final : public QWidget {
    Q_OBJECT
public:
    AdminOnlyPage(std::function<QWidget *()> build, std::shared_ptr<AuthService> auth, QWidget *parent = nullptr);

    // The built page, or null when the signed-in user is no administrator.
    QWidget *content() const { return m_content; }

private:
    QWidget *m_content = nullptr;
};

} // namespace zv
