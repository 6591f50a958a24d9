/*
 * Makes Enter in a form click one button. The filter is a child of the form and goes with it; if
 * either argument is null, none is installed.
 */
#include "shared/widgets/submit_on_enter.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace zv {

namespace {

// Sees the keys the fields of the form pass on to it.
class EnterSubmits final : public QObject {
public:
    EnterSubmits(QWidget *form, QAbstractButton *button) : QObject(form), m_button(button)
    {
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter on the keypad carries KeypadModifier, so that one is ignored; Shift+Enter and the
        // like pass through.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Swallowed, so that holding the key down clicks only once.
        if (key->isAutoRepeat())
            return true;
        // With the button deleted, hidden or disabled, the key goes on to the form.
        if (!m_button || !m_button->isVisible() || !m_button->isEnabled())
            return false;
        m_button->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

void submitOnEnter(QWidget *form, QAbstractButton *button)
{
    if (form && button)
        new EnterSubmits(form, button);
}

} // namespace zv
