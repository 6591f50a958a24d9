#pragma once

#include "feature/permission/domain/entities/role_entities.h"

#include <QColor>
#include <QLabel>

namespace zv {

struct ColorScheme;

// A background and text colour pair of the theme.
struct BadgeColours {
    QColor background;
    QColor foreground;
    bool operator==(const BadgeColours &) const = default;
};

BadgeColours userStatusColours(StoreUserStatus status, const ColorScheme &scheme);
// How a role's status stands out: quietly (the store's roles), or with an inactive role on
// the error colours (a store's roles for the platform administrators).
enum class RoleStatusLook { quiet, alerting };

BadgeColours roleStatusColours(RoleStatus status, const ColorScheme &scheme, RoleStatusLook look = RoleStatusLook::quiet);
// The colour family of an action label, by the action in lower case (not trimmed).
BadgeColours actionColours(const QString &action, const ColorScheme &scheme);

// A pill-shaped label: compact 7 by 2 with 10-point text, full 9 by 4 with 11-point text.
class PillBadge : public QLabel {
    Q_OBJECT
public:
    PillBadge(const QString &text, BadgeColours colours, bool compact, QWidget *parent = nullptr);
    BadgeColours colours() const { return m_colours; }
    // Another text in other colours, as a badge shown for another row.
    void setLook(const QString &text, BadgeColours colours);
    bool isCompact() const { return m_compact; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Painted by hand: a picker shows hundreds of these, and a style sheet each costs.
    void paintEvent(QPaintEvent *event) override;

private:
    BadgeColours m_colours;
    bool m_compact;
};

class UserStatusBadge final : public PillBadge {
    Q_OBJECT
public:
    explicit UserStatusBadge(StoreUserStatus status, QWidget *parent = nullptr);
    void setStatus(StoreUserStatus status);
};

class RoleStatusBadge final : public PillBadge {
    Q_OBJECT
public:
    RoleStatusBadge(RoleStatus status, bool compact, QWidget *parent = nullptr, RoleStatusLook look = RoleStatusLook::quiet);
};

// An action's text in its colour family.
class ActionLabel final : public PillBadge {
    Q_OBJECT
public:
    explicit ActionLabel(const QString &action, QWidget *parent = nullptr);
};

} // namespace zv
