/*
 * Sorts a window's width into one of four screen classes and lays out a container's content to
 * suit: outer insets, card padding, card look and shadow. The container builds its widgets once,
 * in the constructor; after that applyWindowWidth() restyles them, and only when the class
 * changes. It is driven by showEvent() and by an event filter on the top-level window, so the
 * container's own width plays no part. The body and panel variants differ in their layout values
 * and in whether the container brings its own scroll area.
 */
#include "feature/auth/presentation/widgets/auth_responsive.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/cached_shadow.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace zv {

AuthScreenClass authScreenClass(int windowWidth, const AuthBreakpoints &breakpoints)
{
    // The comparisons are strict and the widest class is tested first. With the default
    // breakpoints 1101 is desktop, 1100 still tablet, 700 and 250 both mobile, and 249 watch.
    if (windowWidth > breakpoints.desktop)
        return AuthScreenClass::desktop;
    if (windowWidth > breakpoints.tablet)
        return AuthScreenClass::tablet;
    if (windowWidth < breakpoints.watch)
        return AuthScreenClass::watch;
    return AuthScreenClass::mobile;
}

AuthResponsiveLayout AuthResponsiveLayout::body()
{
    // The card flags keep the struct's defaults: a card on tablet and desktop, none on mobile and
    // watch.
    AuthResponsiveLayout l;
    l.mobileInsets = QMargins(16, 16, 16, 16);
    l.tabletInsets = QMargins(24, 0, 24, 0);
    l.desktopInsets = QMargins(24, 32, 24, 32);
    l.cardInsets = QMargins(24, 24, 24, 24);
    return l;
}

AuthResponsiveLayout AuthResponsiveLayout::panel()
{
    AuthResponsiveLayout l;
    l.mobileInsets = l.tabletInsets = l.desktopInsets = QMargins(24, 0, 24, 0);
    l.cardInsets = QMargins(24, 28, 24, 24);
    return l;
}

QMargins AuthResponsiveLayout::insets(AuthScreenClass screen) const
{
    // There is no default branch, so a compiler can warn here when a screen class is added.
    switch (screen) {
    case AuthScreenClass::desktop: return desktopInsets;
    case AuthScreenClass::tablet: return tabletInsets;
    case AuthScreenClass::watch:
    case AuthScreenClass::mobile: break;
    }
    return mobileInsets;
}

bool AuthResponsiveLayout::card(AuthScreenClass screen) const
{
    switch (screen) {
    case AuthScreenClass::desktop: return desktopCard;
    case AuthScreenClass::tablet: return tabletCard;
    case AuthScreenClass::watch:
    case AuthScreenClass::mobile: break;
    }
    return mobileCard;
}

AuthResponsiveContainer::AuthResponsiveContainer(QWidget *content, AuthResponsiveLayout layout, bool scrolls,
                                                 QWidget *parent)
    : QWidget(parent), m_layout(std::move(layout))
{
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("authCard"));
    // Read from the member, because the `layout` argument has already been moved from.
    m_frame->setMaximumWidth(m_layout.maxContentWidth);
    m_frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_frameLayout = new QVBoxLayout(m_frame);
    m_frameLayout->setContentsMargins(0, 0, 0, 0);
    m_frameLayout->addWidget(content);

    auto *own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    QWidget *holder = this;
    if (scrolls) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("authBodyScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->viewport()->setAutoFillBackground(false);
        holder = new QWidget;
        scroll->setWidget(holder);
        holder->setAutoFillBackground(false); // setWidget() turned it on
        own->addWidget(scroll);
        // The insets go on the layout inside the scroll area, so they scroll along with the
        // content.
        m_outer = new QVBoxLayout(holder);
    } else {
        m_outer = own;
    }
    // The content takes the width up to its maximum; the stretches share what is left.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    // With 1200 px to share, the frame stops at 520 and each stretch gets 340; with 400 px the
    // frame takes practically all of it.
    row->addWidget(m_frame, 1000);
    row->addStretch(1);
    m_outer->addLayout(row);
    // Takes the height left below the frame, which keeps short content at the top.
    if (scrolls)
        m_outer->addStretch(1);
    // The card's own shadow, made once per size: the style leaves a frame that says so alone.
    m_frame->setProperty("ownShadow", true);
    const CardStyle &look = AppTheme::current().card();
    // Must exist before applyWindowWidth() runs, which sets its elevation. The radius is the one
    // the style sheet uses, so shadow and card corners match.
    m_shadow = new CachedShadow(m_frame, 0, look.shadow, look.radius + 4);
    // Width 0 counts as watch and gives the container margins and a style before its first show.
    // Clearing m_applied afterwards makes the next call run in full, whatever class it finds.
    applyWindowWidth(0);
    m_applied = false;
}

bool AuthResponsiveContainer::isCard() const
{
    return m_layout.card(m_screen);
}

QMargins AuthResponsiveContainer::outerInsets() const
{
    return m_outer->contentsMargins();
}

void AuthResponsiveContainer::applyWindowWidth(int width)
{
    const AuthScreenClass screen = authScreenClass(width, m_layout.breakpoints);
    // Resizes within one class end here, so dragging a window edge does not set the style sheet
    // again at each step.
    if (m_applied && screen == m_screen)
        return;
    m_applied = true;
    m_screen = screen;
    m_outer->setContentsMargins(m_layout.insets(screen));
    const bool card = m_layout.card(screen);
    m_frame->setProperty("card", card);
    m_frameLayout->setContentsMargins(card ? m_layout.cardInsets : QMargins());
    const CardStyle &look = AppTheme::current().card();
    if (card) {
        const QColor bg = look.background;
        // The selector names the frame, so the border and background do not spread to widgets
        // inside the content.
        m_frame->setStyleSheet(QStringLiteral("QFrame#authCard { background: rgba(%1,%2,%3,%4); border: 1px solid %5;"
                                              " border-radius: %6px; }")
                                   .arg(bg.red())
                                   .arg(bg.green())
                                   .arg(bg.blue())
                                   .arg(bg.alpha())
                                   .arg(look.border.name(QColor::HexArgb))
                                   .arg(int(look.radius + 4)));
    } else {
        m_frame->setStyleSheet(QStringLiteral("QFrame#authCard { background: transparent; border: none; }"));
    }
    m_shadow->setElevation(card ? 3 : 0);
    m_frame->update();
}

void AuthResponsiveContainer::watchWindow()
{
    // The top-level window changes when the container is moved to another parent, so the filter
    // has to move with it. m_window is a QPointer and turns null if the old window is destroyed
    // first.
    QWidget *w = window();
    if (w == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    if (w && w != this)
        w->installEventFilter(this);
}

void AuthResponsiveContainer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    watchWindow();
    applyWindowWidth(window()->width());
}

bool AuthResponsiveContainer::eventFilter(QObject *watched, QEvent *event)
{
    // The window already has its new size when the event arrives. The event is passed on, not
    // consumed, so the window still handles it.
    if (watched == m_window && event->type() == QEvent::Resize)
        applyWindowWidth(m_window->width());
    return QWidget::eventFilter(watched, event);
}

AuthResponsiveBody::AuthResponsiveBody(QWidget *content, QWidget *parent)
    : AuthResponsiveContainer(content, AuthResponsiveLayout::body(), true, parent)
{
    setObjectName(QStringLiteral("authResponsiveBody"));
}

AuthResponsivePanel::AuthResponsivePanel(QWidget *content, QWidget *parent)
    : AuthResponsiveContainer(content, AuthResponsiveLayout::panel(), false, parent)
{
    setObjectName(QStringLiteral("authResponsivePanel"));
}

} // namespace zv
