/*
 * Builds a menu entry from a QWidgetAction whose default widget is a row with its own style sheet,
 * so the colours reach this entry alone. The row handles the mouse itself: on release it hides the
 * menus it sits in and then triggers the action.
 */
#include "shared/widgets/menu_actions.h"

#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QWidgetAction>

namespace zv {
namespace {

class DestructiveMenuRow final : public QWidget {
public:
    DestructiveMenuRow(QAction *action, QWidget *parent) : QWidget(parent), m_action(action)
    {
        setObjectName(QStringLiteral("destructiveMenuRow"));
        // A QWidget subclass paints a style sheet background only with WA_StyledBackground;
        // WA_Hover repaints the row on enter and leave, which the :hover rule needs.
        setAttribute(Qt::WA_StyledBackground);
        setAttribute(Qt::WA_Hover);
    }

protected:
    // Accepted so that the press does not travel on to the menu behind the row.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        // The QPointer reads as null once the action is deleted. A press that is dragged off the
        // row and released outside does nothing.
        if (!m_action || !m_action->isEnabled() || !rect().contains(event->position().toPoint()))
            return;
        // The walk goes on to the top of the parent chain, so every QMenu found there is hidden,
        // not just the nearest.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *menu = qobject_cast<QMenu *>(w))
                menu->hide();
        m_action->trigger();
    }

private:
    QPointer<QAction> m_action;
};

} // namespace

QAction *addDestructiveAction(QMenu *menu, const QIcon &icon, const QString &text)
{
    const AppTheme &theme = AppTheme::current();
    const QString error = theme.scheme().error.name();
    auto *action = new QWidgetAction(menu);
    action->setText(text);
    action->setIcon(icon);
    auto *row = new DestructiveMenuRow(action, menu);
    row->setStyleSheet(QStringLiteral("#destructiveMenuRow { border-radius: 8px; }"
                                      "#destructiveMenuRow:hover { background: %1; }"
                                      "QLabel { color: %2; background: transparent; }")
                           .arg(theme.listTile().selectedTile.name(QColor::HexArgb), error));
    auto *layout = new QHBoxLayout(row);
    // Icon and text stand in the columns of the menu's own entries.
    layout->setContentsMargins(4, 8, 20, 8);
    layout->setSpacing(18);
    if (!icon.isNull()) {
        auto *iconLabel = new QLabel(row);
        iconLabel->setObjectName(QStringLiteral("destructiveMenuIcon"));
        iconLabel->setPixmap(icon.pixmap(18, 18));
        layout->addWidget(iconLabel);
    }
    auto *label = new QLabel(text, row);
    label->setObjectName(QStringLiteral("destructiveMenuText"));
    // Plain text keeps markup in `text` from being rendered.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label, 1);
    // The action takes ownership of the row here.
    action->setDefaultWidget(row);
    menu->addAction(action);
    return action;
}

} // namespace zv
