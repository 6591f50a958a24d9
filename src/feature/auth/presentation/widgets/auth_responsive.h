#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

class QFrame;
class QScrollArea;
class QVBoxLayout;

namespace zv {

class CachedShadow;

enum class AuthScreenClass { watch, mobile, tablet, desktop };

struct AuthBreakpoints {
    int watch = 250;
    int tablet = 700;
    int desktop = 1100;
};

// Above `desktop` is desktop, else above `tablet` is tablet, else below `watch` is watch,
// else mobile.
AuthScreenClass authScreenClass(int windowWidth, const AuthBreakpoints &breakpoints = {});

// How a responsive container lays out its content per screen class (watch as mobile).
struct AuthResponsiveLayout {
    int maxContentWidth = 520;
    QMargins mobileInsets, tabletInsets, desktopInsets;
    bool mobileCard = false, tabletCard = true, desktopCard = true;
    QMargins cardInsets;
    AuthBreakpoints breakpoints;

    // The values of the scrolling body and of the panel.
    static AuthResponsiveLayout body();
    static AuthResponsiveLayout panel();

    QMargins insets(AuthScreenClass screen) const;
    bool card(AuthScreenClass screen) const;
};

// Centres `content`, at most maxContentWidth wide, with the outer insets of the window's
// screen class, on a card on wide windows. The class follows the width of the whole window.
class AuthResponsiveContainer : public QWidget {
    Q_OBJECT
public:
    AuthScreenClass screenClass() const { return m_screen; }
    bool isCard() const;
    QMargins outerInsets() const;
    QFrame *contentFrame() const { return m_frame; }
    CachedShadow *cardShadow() const { return m_shadow; }
    // Lays out for a window of this width (done by itself when shown and on window resizes).
    void applyWindowWidth(int width);

protected:
    AuthResponsiveContainer(QWidget *content, AuthResponsiveLayout layout, bool scrolls, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void watchWindow();

    AuthResponsiveLayout m_layout;
    AuthScreenClass m_screen = AuthScreenClass::mobile;
    QVBoxLayout *m_outer;
    QFrame *m_frame;
    QVBoxLayout *m_frameLayout;
    CachedShadow *m_shadow;
    QPointer<QWidget> m_window;
    bool m_applied = false;
};

// Scrolls by itself; content aligned to the top.
class AuthResponsiveBody final : public AuthResponsiveContainer {
    Q_OBJECT
public:
    explicit AuthResponsiveBody(QWidget *content, QWidget *parent = nullptr);
};

// Does not scroll; the page wraps it in its own scroll view.
class AuthResponsivePanel final : public AuthResponsiveContainer {
    Q_OBJECT
public:
    explicit AuthResponsivePanel(QWidget *content, QWidget *parent = nullptr);
};

} // namespace zv
