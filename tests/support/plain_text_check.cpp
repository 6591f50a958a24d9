/*
 * Walks a widget and its descendants and sorts the places where one outside text appears. A label
 * that shows it counts as plain only in the PlainText format; a label in another format, or a
 * tooltip that Qt would take for rich text, is listed by name.
 */
#include "support/plain_text_check.h"

#include <QLabel>
#include <QTextDocument>
#include <QWidget>

namespace zv::testing {

namespace {

// The whole text, or its start cut with an ellipsis; a line wrapped by hand counts as one.
bool plainCheckShows(QString shown, const QString &text)
{
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (shown.contains(text))
        return true;
    const QChar ellipsis(0x2026);
    qsizetype cut = shown.indexOf(ellipsis);
    if (cut < 0)
        return false;
    // Tries each start before the ellipsis, since a label may put its own words first: in "From:
    // Alexandr…" the cut is at 14 and from = 6 leaves the 8 characters needed. Shorter remains
    // could match by chance.
    for (qsizetype from = 0; from < cut; ++from) {
        const QStringView start = QStringView(shown).mid(from, cut - from);
        if (start.size() >= 8 && text.startsWith(start))
            return true;
    }
    return false;
}

QString plainCheckName(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char('#') + widget->objectName();
}

} // namespace

OutsideTextShowing outsideTextShowing(const QWidget *root, const QString &text)
{
    OutsideTextShowing showing;
    QList<const QWidget *> widgets{root};
    for (const QWidget *child : root->findChildren<const QWidget *>())
        widgets.append(child);
    for (const QWidget *widget : widgets) {
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && plainCheckShows(label->text(), text)) {
            if (label->textFormat() != Qt::PlainText)
                showing.readAsMarkup.append(plainCheckName(label));
            else
                ++showing.plainLabels;
        }
        if (plainCheckShows(widget->toolTip(), text) && Qt::mightBeRichText(widget->toolTip()))
            showing.readAsMarkup.append(plainCheckName(widget) + QStringLiteral(" (tooltip)"));
    }
    return showing;
}

} // namespace zv::testing
