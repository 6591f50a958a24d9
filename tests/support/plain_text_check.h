#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zv::testing {

// A name a user or the service may send: as rich text it would be large and red.
inline QString markupName(const QString &word = QStringLiteral("FREE"))
{
    return QStringLiteral("<font color=red size=7>") + word + QStringLiteral("</font>");
}

// How the widgets under a root show one outside text: the labels that show it as typed, and
// every label in another format than plain or tooltip that reads its tags as markup (named by
// class and object name).
struct OutsideTextShowing {
    int plainLabels = 0;
    QStringList readAsMarkup;
};

// A label counts when its text holds the outside text, or its start cut with an ellipsis.
OutsideTextShowing outsideTextShowing(const QWidget *root, const QString &text);

} // namespace zv::testing
