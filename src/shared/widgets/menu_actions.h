#pragma once

class QAction;
class QIcon;
class QMenu;
class QString;

namespace zv {

// A menu entry for an action that removes or cannot be undone: its text and icon in the error
// colour (a style sheet cannot colour one entry of a menu). Triggered once per click or Enter;
// the menu closes before the action runs.
QAction *addDestructiveAction(QMenu *menu, const QIcon &icon, const QString &text);

} // namespace zv
