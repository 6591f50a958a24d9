/*
 * Carries out back requests and ties Esc to back buttons. canGoBack and goBack share one walk
 * outwards through the nested navigators to a page that can be left. Buttons bound to Esc carry a
 * property, by which a window's candidates are found when several claim the key.
 */
#include "core/routing/back_navigation.h"

#include "core/routing/navigator.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QPointer>
#include <QShortcut>
#include <QStackedWidget>

namespace zv {

namespace {

const char *const kEscapeGoesBack = "zvEscapeGoesBack";

struct BackStep {
    Navigator *navigator = nullptr;
    QWidget *page = nullptr;
};

// If the inner navigator holds one page, inside the outer one's second page, index 0 sends the
// walk outwards and index 1 there yields the outer page.
BackStep backStepFor(const QWidget *from)
{
    const QWidget *inner = from;
    while (inner) {
        QWidget *page = nullptr;
        Navigator *navigator = Navigator::holding(inner, &page);
        if (!navigator)
            return {};
        if (navigator->indexOf(page) > 0)
            return {navigator, page};
        // The first page of a nested navigator: the navigator around it decides.
        inner = page->parentWidget();
    }
    return {};
}

// How many navigators hold `widget`, the innermost counting most.
int backNestingDepth(const QWidget *widget)
{
    int depth = 0;
    for (Navigator *navigator = Navigator::holding(widget); navigator; navigator = navigator->outer())
        ++depth;
    return depth;
}

void clickInnermostBack(QWidget *window)
{
    QAbstractButton *chosen = nullptr;
    // Below zero, so a button outside any navigator, at depth 0, can still win.
    int chosenDepth = -1;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (!button->property(kEscapeGoesBack).toBool() || !button->isVisible() || !button->isEnabled())
            continue;
        const int depth = backNestingDepth(button);
        if (depth > chosenDepth) {
            chosen = button;
            chosenDepth = depth;
        }
    }
    if (chosen)
        chosen->click();
}

} // namespace

bool canGoBack(const QWidget *from)
{
    return backStepFor(from).navigator != nullptr;
}

bool goBack(QWidget *from)
{
    const BackStep step = backStepFor(from);
    if (!step.navigator)
        return false;
    // The guard may delete either one, hence the guarded pointers and the second check after it.
    QPointer<Navigator> navigator(step.navigator);
    QPointer<QWidget> page(step.page);
    // A guarded page keeps the request: it stays, or its guard has closed it already.
    if (!navigator->backAllowed(page))
        return true;
    if (!navigator || !page || !navigator->contains(page))
        return true;
    // The page found need not be on top; pop would then take off the wrong one.
    if (step.page == step.navigator->currentPage())
        step.navigator->pop();
    else
        step.navigator->removePage(step.page);
    return true;
}

void bindEscapeToBack(QAbstractButton *back)
{
    if (!back)
        return;
    back->setProperty(kEscapeGoesBack, true);
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), back);
    shortcut->setContext(Qt::WindowShortcut);
    QPointer<QAbstractButton> guarded(back);
    QObject::connect(shortcut, &QShortcut::activated, back, [guarded] {
        if (guarded && guarded->isVisible() && guarded->isEnabled())
            guarded->click();
    });
    // Qt emits this instead of activated when several enabled shortcuts match.
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, back, [guarded] {
        if (guarded)
            clickInnermostBack(guarded->window());
    });
}

} // namespace zv
