/*
 * Tracks whether the user has edited a form and asks before that input is lost. A watcher object
 * lives as a child of the guarded page and is found again by its object name. It listens to the
 * whole application for focus, hooks up a field the first time that field is focused, and from
 * then on a user's edit sets its dirty flag. The flag decides whether leaving goes on at once or
 * waits for the question: the leave guard consults it for a page, and dialogMayClose for a dialog.
 */
#include "shared/widgets/unsaved_input.h"

#include "core/routing/leave_guard.h"
#include "core/services/translator.h"
#include "shared/widgets/plain_label.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zv {

namespace {

const char *const kWatcherName = "zvUnsavedInput";
const char *const kWatchedFlag = "zvUnsavedInputWatched";

// A search or filter box holds no input of the form.
bool isSearchField(const QWidget *widget)
{
    // Climbs only out of a spin box: a line edit inside one is judged by the spin box's name as
    // well, while any other parent ends the walk, so a page named after searching does not exempt
    // its fields.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->objectName().contains(QLatin1String("search"), Qt::CaseInsensitive) || w->inherits("zv::AppSearchTextField"))
            return true;
        if (w->parentWidget() && w->parentWidget()->inherits("QAbstractSpinBox"))
            continue;
        break;
    }
    return false;
}

class UnsavedInputWatcher final : public QObject {
public:
    UnsavedInputWatcher(QWidget *page, QWidget *form, bool sheet = false)
        : QObject(page), m_page(page), m_form(form ? form : page), m_sheet(sheet)
    {
        setObjectName(QString::fromLatin1(kWatcherName));
        // The filter sits on the application, not on the fields, so fields added to the form later
        // are covered too.
        qApp->installEventFilter(this);
        if (auto *dialog = qobject_cast<QDialog *>(page); sheet && dialog) {
            // A kept dialog opens empty-handed again.
            connect(dialog, &QDialog::finished, this, [this] { dirty = false; });
            return;
        }
        setLeaveGuard(page, [this](std::function<void()> proceed) {
            if (!dirty)
                return true;
            ask(std::move(proceed));
            return false;
        });
    }

    bool dirty = false;

    // True when leaving may go on now; otherwise asks and calls `proceed` on Discard.
    bool mayLeave(std::function<void()> proceed)
    {
        if (!dirty)
            return true;
        ask(std::move(proceed));
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_form turns null when the form is deleted before the page, which ends the watching.
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType() || !m_form)
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        // isAncestorOf is false across windows, so fields of a dialog opened over the form are not
        // hooked. The flag keeps a field from being connected again at its next focus.
        if (!m_form->isAncestorOf(widget) || widget->property(kWatchedFlag).toBool())
            return false;
        watch(widget);
        return false;
    }

private:
    void edited() { dirty = true; }

    // Picks for each kind of field a signal that tells the user's change from one made by code:
    // setters do not emit textEdited, activated or clicked, and where only textChanged will do,
    // having the focus stands in for the user.
    void watch(QWidget *widget)
    {
        widget->setProperty(kWatchedFlag, true);
        if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            if (!isSearchField(line) && !(m_sheet && line->echoMode() != QLineEdit::Normal))
                connect(line, &QLineEdit::textEdited, this, [this] { edited(); });
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (!isSearchField(combo))
                connect(combo, &QComboBox::activated, this, [this] { edited(); });
        } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget)) {
            // Stepping rewrites the inner line edit without textEdited, so textChanged is used; a
            // value set while the spin box lacks the focus is ignored.
            if (auto *spinText = spin->findChild<QLineEdit *>())
                connect(spinText, &QLineEdit::textChanged, this, [this, spin] {
                    if (spin->hasFocus())
                        edited();
                });
        } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
            connect(text, &QTextEdit::textChanged, this, [this, text] {
                if (text->hasFocus())
                    edited();
            });
        } else if (auto *plain = qobject_cast<QPlainTextEdit *>(widget)) {
            connect(plain, &QPlainTextEdit::textChanged, this, [this, plain] {
                if (plain->hasFocus())
                    edited();
            });
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget); button && button->isCheckable() && !m_sheet) {
            connect(button, &QAbstractButton::clicked, this, [this] { edited(); });
        }
    }

    void ask(std::function<void()> proceed)
    {
        // A second attempt to leave while the question is open is dropped together with its
        // `proceed`; the first one still stands.
        if (m_asking || !m_page)
            return;
        m_asking = true;
        // Keeping on editing goes back to the field the user was in.
        QPointer<QWidget> editing = QApplication::focusWidget();
        auto *dialog = new QDialog(m_page);
        dialog->setObjectName(QStringLiteral("discardInputDialog"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(t("common.unsaved.title"));
        dialog->setMinimumWidth(420);
        auto *column = new QVBoxLayout(dialog);
        column->setContentsMargins(24, 24, 24, 20);
        column->setSpacing(12);
        PlainLook title;
        title.role = TextRole::titleLarge;
        column->addWidget(plainLabel(t("common.unsaved.title"), title, dialog));
        PlainLook message;
        message.wrap = true;
        column->addWidget(plainLabel(t("common.unsaved.message"), message, dialog));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *discard = new QPushButton(t("common.unsaved.discard"), dialog);
        discard->setObjectName(QStringLiteral("discardInputConfirm"));
        discard->setProperty("variant", QStringLiteral("text"));
        auto *keep = new QPushButton(t("common.unsaved.keep_editing"), dialog);
        keep->setObjectName(QStringLiteral("discardInputKeep"));
        keep->setProperty("variant", QStringLiteral("filled"));
        // Keeping what was typed is the safe answer, and Enter's.
        keep->setDefault(true);
        buttons->addWidget(discard);
        buttons->addWidget(keep);
        column->addLayout(buttons);
        connect(keep, &QPushButton::clicked, dialog, &QDialog::reject);
        connect(discard, &QPushButton::clicked, dialog, &QDialog::accept);
        // Esc also ends here, as a rejection, and so counts as keeping the input.
        connect(dialog, &QDialog::finished, this, [this, editing, proceed = std::move(proceed)](int result) {
            m_asking = false;
            if (result != QDialog::Accepted) {
                // Later: the question hands the focus back as it closes.
                QMetaObject::invokeMethod(this, [editing] {
                    if (editing && editing->isVisible())
                        editing->setFocus(Qt::OtherFocusReason);
                }, Qt::QueuedConnection);
                return;
            }
            // Cleared before `proceed` runs, so that a leave which passes the guard again is not
            // asked about a second time.
            dirty = false;
            // Later: the dialog is still closing.
            QMetaObject::invokeMethod(this, [proceed] { proceed(); }, Qt::QueuedConnection);
        });
        dialog->open();
    }

    QPointer<QWidget> m_page;
    QPointer<QWidget> m_form;
    // A sheet's picks of ticks and chips are no typed input.
    bool m_sheet = false;
    bool m_asking = false;
};

UnsavedInputWatcher *watcherOf(const QWidget *page)
{
    if (!page)
        return nullptr;
    // Only direct children are searched, so a guard deeper in the page is not taken for the page's
    // own. The class has no Q_OBJECT, hence dynamic_cast rather than qobject_cast after the name
    // test.
    for (QObject *child : page->children())
        if (child->objectName() == QLatin1String(kWatcherName))
            if (auto *watcher = dynamic_cast<UnsavedInputWatcher *>(child))
                return watcher;
    return nullptr;
}

} // namespace

void guardUnsavedInput(QWidget *page, QWidget *form)
{
    // A second call is ignored, even with another `form`. The page owns the watcher as its parent
    // and deletes it.
    if (!page || watcherOf(page))
        return;
    new UnsavedInputWatcher(page, form);
}

// Clears the nearest guard at or above `page` and stops there, so a guard further out keeps its
// own state; without a guard nothing happens.
void markInputSaved(QWidget *page)
{
    // The guarded page itself, or the one holding this form.
    for (QWidget *w = page; w; w = w->parentWidget())
        if (UnsavedInputWatcher *watcher = watcherOf(w)) {
            watcher->dirty = false;
            return;
        }
}

void markInputEdited(QWidget *page)
{
    for (QWidget *w = page; w; w = w->parentWidget())
        if (UnsavedInputWatcher *watcher = watcherOf(w)) {
            watcher->dirty = true;
            return;
        }
}

// Looks at `page` alone, not at its parents; a null or unguarded page has no unsaved input.
bool hasUnsavedInput(const QWidget *page)
{
    const UnsavedInputWatcher *watcher = watcherOf(page);
    return watcher && watcher->dirty;
}

void guardDialogInput(QDialog *dialog)
{
    if (!dialog || watcherOf(dialog))
        return;
    new UnsavedInputWatcher(dialog, dialog, true);
}

bool dialogMayClose(QDialog *dialog, std::function<void()> close)
{
    // No guard, or a null dialog, means yes. On true `close` has not been called, so the caller
    // closes the dialog itself.
    UnsavedInputWatcher *watcher = watcherOf(dialog);
    return !watcher || watcher->mayLeave(std::move(close));
}

} // namespace zv
