/*
 * Reports refused fields on their reserved message lines and leads the user to the first one. A
 * save handler passes its lines and the problems it found to showFormProblems, which fills, clears
 * and then focuses; its result says whether the save may go on. Problems must come in the order
 * the user should meet them, since the first decides the focus.
 */
#include "shared/widgets/form_problems.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/plain_label.h"

#include <QLabel>
#include <QScrollArea>
#include <QSet>

namespace zv {

QLabel *formMessageLine(QWidget *parent, const QString &objectName)
{
    PlainLook look;
    look.role = TextRole::bodySmall;
    look.colour = AppTheme::current().scheme().error;
    QLabel *line = plainLabel(QString(), look, parent);
    if (!objectName.isEmpty())
        line->setObjectName(objectName);
    line->setWordWrap(false);
    // One line, filled or not: what follows never moves.
    line->setFixedHeight(line->fontMetrics().lineSpacing() + 2);
    return line;
}

void clearFormMessage(QLabel *line)
{
    if (!line)
        return;
    line->clear();
    line->setToolTip(QString());
}

bool showFormProblems(const QList<QLabel *> &lines, const QList<FormProblem> &problems)
{
    QSet<QLabel *> told;
    for (const FormProblem &problem : problems) {
        if (!problem.line || told.contains(problem.line))
            continue;
        told.insert(problem.line);
        problem.line->setText(problem.text);
        // A message longer than its line can still be read whole.
        problem.line->setToolTip(problem.line->fontMetrics().horizontalAdvance(problem.text) > problem.line->width()
                                     ? problem.text.toHtmlEscaped()
                                     : QString());
    }
    // Messages left from an earlier attempt go away once their field is no longer refused.
    for (QLabel *line : lines)
        if (!told.contains(line))
            clearFormMessage(line);
    if (problems.isEmpty())
        return true;
    // The first problem gets the focus even if it has no line to show its text on.
    focusFormProblem(problems.first().field);
    return false;
}

void focusFormProblem(QWidget *field)
{
    if (!field)
        return;
    for (QWidget *w = field->parentWidget(); w; w = w->parentWidget()) {
        // The field must lie inside the scrolled content. The walk goes outwards and stops at the
        // nearest such area, so areas further out are not scrolled.
        if (auto *area = qobject_cast<QScrollArea *>(w); area && area->widget() && area->widget()->isAncestorOf(field)) {
            area->ensureWidgetVisible(field, 24, 48);
            break;
        }
    }
    field->setFocus(Qt::OtherFocusReason);
}

} // namespace zv
